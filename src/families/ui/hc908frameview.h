#pragma once

#include <QString>
#include <array>
#include <functional>

#include "families/hc908frame.h"
#include "families/ui/panelview.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The HC908 memory panel over its model: "Start"/"End", the "Baud" box
// (digits and backspace only, its value taken on every change), "Security
// Bytes" with the eight-group mask edit (hexadecimal keys only, its text taken
// when it loses focus), the "EEPROM" / "All Memory" radio buttons, Read,
// Verify, Program, "Erase Flash", "Auto Baud Rate" and "Program Modified Only".
class Thc908FrameView : public TPanelView {
  Q_OBJECT
public:
  explicit Thc908FrameView(Thc908Frame& model, QWidget* parent = nullptr);

  void Refresh() override;
  QPushButton* FindButton(const QString& caption) const;
  QLineEdit* StartEdit() const { return StartEdit1; }
  QLineEdit* EndEdit() const { return EndEdit1; }
  QComboBox* BaudBox() const { return Baud; }
  QCheckBox* SecurityBox() const { return Security; }
  QLineEdit* SecurityEdit() const { return SecurityEdit1; }
  QRadioButton* EEPROMRadio() const { return EEPROMRadio1; }
  QRadioButton* AllMemRadio() const { return AllMemRadio1; }
  QCheckBox* ProgramModifiedOnlyBox() const { return ModifiedOnly; }

  std::function<void()> OnBeep;

protected:
  void showEvent(QShowEvent* event) override;

private:
  struct TButtonLink {
    TPanelButton Thc908Frame::*Button;
    QPushButton* Widget;
  };
  QLineEdit* MakeHexEdit(const char* name);
  void RangeEdited(QLineEdit* edit, bool start, const QString& text);
  void SecurityEdited();
  void Beep();

  Thc908Frame& Frame;
  QLineEdit* StartEdit1 = nullptr;
  QLineEdit* EndEdit1 = nullptr;
  QComboBox* Baud = nullptr;
  QCheckBox* Security = nullptr;
  QLineEdit* SecurityEdit1 = nullptr;
  QRadioButton* EEPROMRadio1 = nullptr;
  QRadioButton* AllMemRadio1 = nullptr;
  QCheckBox* ModifiedOnly = nullptr;
  std::array<TButtonLink, 5> Buttons{};
  bool Mirroring = false;
};

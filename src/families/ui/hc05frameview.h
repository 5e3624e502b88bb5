#pragma once

#include <QString>
#include <array>
#include <functional>

#include "families/hc05frame.h"
#include "families/ui/panelview.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The MCU memory panel over its model: "Start"/"End", the "Oscillator, kHz"
// box (digits and backspace only), the "EEPROM" / "All Memory" radio
// buttons, the operation and lockout buttons and "Program Modified Only".
class THC05FrameView : public TPanelView {
  Q_OBJECT
public:
  explicit THC05FrameView(THC05Frame& model, QWidget* parent = nullptr);

  void Refresh() override;
  QPushButton* FindButton(const QString& caption) const;
  QLineEdit* StartEdit() const { return StartEdit1; }
  QLineEdit* EndEdit() const { return EndEdit1; }
  QComboBox* OscillatorBox() const { return Oscillator; }
  QRadioButton* EEPROMRadio() const { return EEPROMRadio1; }
  QRadioButton* AllMemRadio() const { return AllMemRadio1; }
  QCheckBox* ProgramModifiedOnlyBox() const { return ModifiedOnly; }

  std::function<void()> OnBeep;

protected:
  void showEvent(QShowEvent* event) override;

private:
  struct TButtonLink {
    TPanelButton THC05Frame::*Button;
    QPushButton* Widget;
  };
  QLineEdit* MakeHexEdit(const char* name);
  void RangeEdited(QLineEdit* edit, bool start, const QString& text);
  void Beep();

  THC05Frame& Frame;
  QLineEdit* StartEdit1 = nullptr;
  QLineEdit* EndEdit1 = nullptr;
  QLabel* OscillatorLabel = nullptr;
  QComboBox* Oscillator = nullptr;
  QRadioButton* EEPROMRadio1 = nullptr;
  QRadioButton* AllMemRadio1 = nullptr;
  QCheckBox* ModifiedOnly = nullptr;
  std::array<TButtonLink, 6> Buttons{};
  bool Mirroring = false;
};

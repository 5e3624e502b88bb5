#pragma once

#include <QString>
#include <array>
#include <functional>

#include "families/atmelframe.h"
#include "families/ui/panelview.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The AVR panel over its model: the "Start"/"End" edits, the "EEPROM" and
// "Flash Memory" radio buttons and the operation, fuse, lock and calibration
// buttons. Like the other panel views it takes the model's OnChanged and
// OnBeep and never touches the model once it is being destroyed.
class TAtmelFrameView : public TPanelView {
  Q_OBJECT
public:
  explicit TAtmelFrameView(TAtmelFrame1& model, QWidget* parent = nullptr);

  void Refresh() override;
  QPushButton* FindButton(const QString& caption) const;
  QLineEdit* StartEdit() const { return StartEdit1; }
  QLineEdit* EndEdit() const { return EndEdit1; }
  QRadioButton* EepromRadio() const { return EepromRadio1; }
  QRadioButton* FlashRadio() const { return FlashRadio1; }
  TAtmelFrame1& Model() const { return Frame; }

  std::function<void()> OnBeep;

protected:
  void showEvent(QShowEvent* event) override;

private:
  struct TButtonLink {
    TPanelButton TAtmelFrame1::*Button;
    QPushButton* Widget;
  };
  QLineEdit* MakeHexEdit(const char* name);
  void RangeEdited(QLineEdit* edit, bool start, const QString& text);
  void Beep();

  TAtmelFrame1& Frame;
  QLabel* StartLabel = nullptr;
  QLabel* EndLabel = nullptr;
  QLineEdit* StartEdit1 = nullptr;
  QLineEdit* EndEdit1 = nullptr;
  QRadioButton* EepromRadio1 = nullptr;
  QRadioButton* FlashRadio1 = nullptr;
  std::array<TButtonLink, 8> Buttons{};
};

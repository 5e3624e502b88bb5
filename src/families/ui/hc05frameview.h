#pragma once

#include "families/hc05frame.h"
#include "families/ui/rangepanelview.h"

// The MCU memory panel over its model: "Start"/"End", the "Oscillator, kHz"
// box (digits and backspace only), the "EEPROM" / "All Memory" radio
// buttons, the operation and lockout buttons and "Program Modified Only".
class THC05FrameView : public TRangePanelView {
  Q_OBJECT
public:
  explicit THC05FrameView(THC05Frame& model, QWidget* parent = nullptr);

  void Refresh() override;
  QComboBox* OscillatorBox() const { return Oscillator; }
  QRadioButton* EEPROMRadio() const { return EEPROMRadio1; }
  QRadioButton* AllMemRadio() const { return AllMemRadio1; }
  QCheckBox* ProgramModifiedOnlyBox() const { return ModifiedOnly; }

private:
  THC05Frame& Frame;
  QLabel* OscillatorLabel = nullptr;
  QComboBox* Oscillator = nullptr;
  QRadioButton* EEPROMRadio1 = nullptr;
  QRadioButton* AllMemRadio1 = nullptr;
  QCheckBox* ModifiedOnly = nullptr;
};

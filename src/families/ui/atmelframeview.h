#pragma once

#include "families/atmelframe.h"
#include "families/ui/rangepanelview.h"

// The AVR panel over its model: the "Start"/"End" edits, the "EEPROM" and
// "Flash Memory" radio buttons and the operation, fuse, lock and calibration
// buttons.
class TAtmelFrameView : public TRangePanelView {
  Q_OBJECT
public:
  explicit TAtmelFrameView(TAtmelFrame1& model, QWidget* parent = nullptr);

  void Refresh() override;
  QRadioButton* EepromRadio() const { return EepromRadio1; }
  QRadioButton* FlashRadio() const { return FlashRadio1; }
  TAtmelFrame1& Model() const { return Frame; }

private:
  TAtmelFrame1& Frame;
  QRadioButton* EepromRadio1 = nullptr;
  QRadioButton* FlashRadio1 = nullptr;
};

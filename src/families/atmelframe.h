#pragma once

#include "families/panel.h"
#include "families/rangefields.h"

// The AVR panel (TAtmelFrame1): the range edits, the "EEPROM" and "Flash
// Memory" areas, the operation buttons and the fuse, lock and calibration
// buttons. The end edit is bounded by the selected area's size.
class TAtmelFrame1 : public TPanel, public TRangeFields {
public:
  static constexpr const char* KindName = "atmel";
  TAtmelFrame1();

  TRangeFields* Range() override { return this; }
  int EndLimit() const override { return FlashSelected ? MemCapacity : EepromCapacity; }

  TPanelButton ReadBtn{"Read"};
  TPanelButton VerifyBtn{"Verify"};
  TPanelButton ProgramBtn{"Program"};
  TPanelButton BlankCheckBtn{"Blank Check"};
  TPanelButton ChipEraseBtn{"Chip Erase"};
  TPanelButton LockBitsBtn{"Lock Bits"};
  TPanelButton FuseBitsBtn{"Fuse Bits"};
  TPanelButton CalibrationBtn{"Calibration"};

  // The two radio buttons: "EEPROM" (checked at creation) and "Flash Memory".
  bool FlashSelected = false;
  bool EepromEnabled = true;
  // The Start edit (and with it the End edit and both labels) is disabled
  // while the whole flash is the range.
  bool RangeEditsEnabled = true;
  // The device's handler of either radio button (its range update).
  std::function<void()> OnAreaClick;

  // A click on a radio button: selects the area and runs the handler; false
  // when the button is disabled.
  bool SelectArea(bool flash);
};

#include "families/atmelframe.h"

TAtmelFrame1::TAtmelFrame1() : TPanel(KindName, "AtmelFrame") {
  Buttons = {&ReadBtn,      &VerifyBtn,   &ProgramBtn,  &BlankCheckBtn,
             &ChipEraseBtn, &LockBitsBtn, &FuseBitsBtn, &CalibrationBtn};
  Inputs["range"] = RangeInput(*this);
  TPanelInput area;
  area.Help = "eeprom|flash";
  area.Set = [this](const std::string& value, std::string& error) {
    if (value != "eeprom" && value != "flash") {
      error = "expected eeprom or flash";
      return false;
    }
    if (!SelectArea(value == "flash")) {
      error = "the device has no EEPROM";
      return false;
    }
    return true;
  };
  Inputs["area"] = area;
}

bool TAtmelFrame1::SelectArea(bool flash) {
  if (!flash && !EepromEnabled) return false;
  FlashSelected = flash;
  if (OnAreaClick) OnAreaClick();
  Changed();
  return true;
}

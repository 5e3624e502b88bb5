#include "families/pic16frame.h"

#include <array>
#include <utility>

TPIC16Frame::TPIC16Frame() : TPanel(KindName, "PIC16Frame") {
  // The operation buttons come first: before a device relabels the area
  // buttons, "Program" finds the operation.
  Buttons = {&ReadBtn,        &VerifyBtn,          &ProgramBtn,    &BlankCheckBtn,
             &ProtectionBtn,  &EraseEEPROMBtn,     &ConfigAreaBtn, &IDAreaBtn,
             &ProgramAreaBtn, &CalibrationAreaBtn, &EEPROMAreaBtn};
  Checks = {&ProgramCheck, &EEPROMCheck, &IDCheck, &ConfigCheck, &CalibrationCheck};
  Inputs["areas"] = {
      [this](const std::string& value, std::string& error) { return SetAreas(value, error); },
      "program,eeprom,id,config,calibration"};
}

bool TPIC16Frame::SetAreas(const std::string& list, std::string& error) {
  const std::array<std::pair<const char*, TPanelCheck*>, 5> names{
      {{"program", &ProgramCheck},
       {"eeprom", &EEPROMCheck},
       {"id", &IDCheck},
       {"config", &ConfigCheck},
       {"calibration", &CalibrationCheck}}};
  std::array<bool, 5> wanted{};
  bool any = false;
  std::size_t at = 0;
  while (at <= list.size()) {
    std::size_t comma = list.find(',', at);
    if (comma == std::string::npos) comma = list.size();
    const std::string name = list.substr(at, comma - at);
    at = comma + 1;
    if (name.empty()) continue;
    bool known = false;
    for (std::size_t i = 0; i < names.size(); ++i)
      if (name == names[i].first) {
        known = true;
        if (!names[i].second->Enabled) {
          error = "the device has no " + name + " area";
          return false;
        }
        wanted[i] = true;
        any = true;
      }
    if (!known) {
      error = "unknown area '" + name + "' (areas: program,eeprom,id,config,calibration)";
      return false;
    }
  }
  if (!any) {
    error = "no area given (areas: program,eeprom,id,config,calibration)";
    return false;
  }
  for (std::size_t i = 0; i < names.size(); ++i)
    names[i].second->Checked = wanted[i];
  Changed();
  return true;
}

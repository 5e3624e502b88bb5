#pragma once

#include <string>

#include "families/panel.h"
#include "families/rangefields.h"

// The PIC panel (TPIC16Frame): speed buttons that move the buffer caret to an
// area, one check box per area and the operation buttons. The range fields
// have no edits here: the device sets them to the whole buffer.
class TPIC16Frame : public TPanel, public TRangeFields {
public:
  static constexpr const char* KindName = "pic16";
  TPIC16Frame();

  TRangeFields* Range() override { return this; }
  // Operations cover the whole image, not only the EEPROM.
  int EndLimit() const override { return MemCapacity; }

  // Area speed buttons; the device gives them their "%xh" captions.
  TPanelButton ConfigAreaBtn{"Config"};
  TPanelButton IDAreaBtn{"ID"};
  TPanelButton ProgramAreaBtn{"Program"};
  TPanelButton CalibrationAreaBtn{"Calibration"};
  TPanelButton EEPROMAreaBtn{"EEPROM"};

  TPanelCheck ProgramCheck{"Program", true};
  TPanelCheck EEPROMCheck{"EEPROM", true};
  TPanelCheck IDCheck{"ID", true};
  TPanelCheck ConfigCheck{"Config", true};
  TPanelCheck CalibrationCheck{"Calibration", false};

  TPanelButton ReadBtn{"Read"};
  TPanelButton VerifyBtn{"Verify"};
  TPanelButton ProgramBtn{"Program"};
  TPanelButton BlankCheckBtn{"Blank Check"};
  TPanelButton ProtectionBtn{"Disable Protection"};
  TPanelButton EraseEEPROMBtn{"Erase EEPROM", false};

  // An area takes part in an operation when its box is checked and enabled.
  static bool Included(const TPanelCheck& check) { return check.Checked && check.Enabled; }

  // "program,eeprom,id,config,calibration": exactly the named boxes checked.
  // A name the panel does not know, or an area the device lacks, changes
  // nothing and says why.
  bool SetAreas(const std::string& list, std::string& error);
};

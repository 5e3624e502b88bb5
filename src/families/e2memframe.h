#pragma once

#include <functional>
#include <string>
#include <utility>

#include "families/panel.h"
#include "families/rangefields.h"

// The serial-memory panel: what the widget in families/ui shows and what the
// device classes read while they run. Plain state plus the rule of the
// register edit; a view mirrors it and forwards user input.

// The serial-memory panel (Te2memoryFrame).
class Te2memoryFrame : public TPanel, public TRangeFields {
public:
  static constexpr const char* KindName = "e2memory";
  Te2memoryFrame();

  TRangeFields* Range() override { return this; }

  TPanelButton ReadBtn{"Read"};
  TPanelButton VerifyBtn{"Verify"};
  TPanelButton ProgramBtn{"Program"};
  TPanelButton BlankCheckBtn{"Blank Check"};
  TPanelButton EraseBtn{"Erase All"};
  TPanelButton ReadStatusRegisterBtn{"Read Stat. Register", false};
  TPanelButton WriteStatusRegisterBtn{"Write Stat. Register", false};
  TPanelButton ClearProtectRegisterBtn{"Clear Protect Register", false};
  TPanelCheck ProgramModifiedOnlyCheck{ProgramModifiedOnlyCaption};
  std::string RegisterLabel = "Status Register";
  bool RegisterLabelVisible = false;
  std::string RegisterText = "00"; // two hexadecimal digits
  bool RegisterEditVisible = false;

  // A typed register value: not a number, negative or above FFh is rejected
  // (beep, the previous text back, the edit selected).
  bool RegisterEditChange(const std::string& text);
  // The register edit as a byte (0 when it holds no valid value).
  int RegisterValue() const;
  void SetRegisterValue(int value); // "%2.2x"

  // The device's capacities; the end edit is bounded by EepromCapacity.
  void SetCapacities(int memCapacity, int eepromCapacity);
  // Shows or hides the status-register controls: both buttons, label and edit.
  void ShowStatusRegister(bool visible);
};

#pragma once

#include <string>
#include <vector>

#include "families/panel.h"
#include "families/rangefields.h"

// The MCU memory panel (THC05Frame) of the microcontroller families: range
// edits, the oscillator box, the "EEPROM" / "All Memory" radio buttons and the
// operation and lockout buttons. A view mirrors it; the devices wire it.
class THC05Frame : public TPanel, public TRangeFields {
public:
  static constexpr const char* KindName = "hc05";
  static constexpr const char* AutoText = "Auto";
  THC05Frame();

  TRangeFields* Range() override { return this; }
  // The end is bounded by the selected area's size.
  int EndLimit() const override;

  TPanelButton ReadBtn{"Read"};
  TPanelButton VerifyBtn{"Verify"};
  TPanelButton ProgramBtn{"Program"};
  TPanelButton BlankCheckBtn{"Blank Check"};
  TPanelButton LockoutDisableBtn{"BDM Lockout Disable"};
  TPanelButton LockoutEnableBtn{"BDM Lockout Enable"};
  TPanelCheck ProgramModifiedOnlyCheck{ProgramModifiedOnlyCaption};
  // Radio buttons: checking one clears the other (SelectArea).
  TPanelCheck EEPROMRadio{"EEPROM", true};
  TPanelCheck AllMemRadio{"All Memory"};

  std::string OscillatorLabel = "Oscillator, kHz";
  std::vector<std::string> OscillatorItems;
  std::string OscillatorText = AutoText;
  bool OscillatorEnabled = true;

  bool EEPROMSelected() const { return EEPROMRadio.Checked; }
  // Checks one radio button and runs its handler, as a click does; false
  // when that button is disabled (nothing changes then).
  bool SelectArea(bool eeprom);
  // 0 for "Auto" (or no number), otherwise the kHz in the box.
  int GetOscillator() const;
  // A typed or chosen oscillator: digits only, or an item of the list.
  bool SetOscillatorText(const std::string& text);
  // "Auto" leaves or joins the list (at the top, then selected).
  void SetAutoOffered(bool offered);
  bool AutoOffered() const;
  void SetCapacities(int memCapacity, int eepromCapacity);

protected:
  // A panel kind that builds on this one (its own kind and name prefix).
  THC05Frame(const char* kind, const char* namePrefix);
};

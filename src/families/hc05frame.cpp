#include "families/hc05frame.h"

#include <algorithm>
#include <cctype>

namespace {
bool AllDigits(const std::string& text) {
  return !text.empty() && text.size() <= 6 && std::all_of(text.begin(), text.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
  });
}

std::string Lower(std::string text) {
  for (char& c : text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}
} // namespace

THC05Frame::THC05Frame() : THC05Frame(KindName, "HC05BaseFrame") {}

THC05Frame::THC05Frame(const char* kind, const char* namePrefix) : TPanel(kind, namePrefix) {
  Buttons = {&ReadBtn,       &VerifyBtn,         &ProgramBtn,
             &BlankCheckBtn, &LockoutDisableBtn, &LockoutEnableBtn};
  Checks = {&ProgramModifiedOnlyCheck, &EEPROMRadio, &AllMemRadio};
  OscillatorItems = {AutoText, "2000", "4000",  "4194",  "6000",
                     "7200",   "8000", "10000", "12000", "16000"};
  Inputs["range"] = RangeInput(*this);

  TPanelInput area;
  area.Help = "eeprom or all";
  area.Set = [this](const std::string& value, std::string& error) {
    const std::string v = Lower(value);
    if (v != "eeprom" && v != "all") {
      error = "expected eeprom or all";
      return false;
    }
    if (!SelectArea(v == "eeprom")) {
      error = std::string("the \"") + (v == "eeprom" ? EEPROMRadio : AllMemRadio).Caption +
              "\" area is not available";
      return false;
    }
    return true;
  };
  Inputs["area"] = area;

  TPanelInput osc;
  osc.Help = "KHZ or auto";
  osc.Set = [this](const std::string& value, std::string& error) {
    if (!OscillatorEnabled) {
      error = "the oscillator box is disabled";
      return false;
    }
    const std::string text = Lower(value) == "auto" ? std::string(AutoText) : value;
    if (text == AutoText && !AutoOffered()) {
      error = "\"Auto\" is not offered; give the oscillator in kHz";
      return false;
    }
    if (text != AutoText && (!AllDigits(text) || std::stoi(text) == 0)) {
      error = "expected the oscillator in kHz (digits) or auto";
      return false;
    }
    return SetOscillatorText(text);
  };
  Inputs["osc"] = osc;
}

int THC05Frame::EndLimit() const {
  return AllMemRadio.Checked ? MemCapacity : EepromCapacity;
}

bool THC05Frame::SelectArea(bool eeprom) {
  TPanelCheck& on = eeprom ? EEPROMRadio : AllMemRadio;
  TPanelCheck& off = eeprom ? AllMemRadio : EEPROMRadio;
  if (!on.Enabled || !on.Visible) return false;
  on.Checked = true;
  off.Checked = false;
  if (on.OnClick) on.OnClick();
  Changed();
  return true;
}

int THC05Frame::GetOscillator() const {
  if (!AllDigits(OscillatorText)) return 0;
  return std::stoi(OscillatorText);
}

bool THC05Frame::SetOscillatorText(const std::string& text) {
  const bool listed =
      std::find(OscillatorItems.begin(), OscillatorItems.end(), text) != OscillatorItems.end();
  if (!listed && !AllDigits(text)) return false;
  OscillatorText = text;
  Changed();
  return true;
}

bool THC05Frame::AutoOffered() const {
  return !OscillatorItems.empty() && OscillatorItems.front() == AutoText;
}

void THC05Frame::SetAutoOffered(bool offered) {
  if (!offered) {
    OscillatorItems.erase(std::remove(OscillatorItems.begin(), OscillatorItems.end(), AutoText),
                          OscillatorItems.end());
    if (OscillatorText == AutoText) OscillatorText = "4000";
  } else {
    if (!AutoOffered()) OscillatorItems.insert(OscillatorItems.begin(), AutoText);
    OscillatorText = AutoText;
  }
  Changed();
}

void THC05Frame::SetCapacities(int memCapacity, int eepromCapacity) {
  MemCapacity = memCapacity;
  EepromCapacity = eepromCapacity;
  Changed();
}

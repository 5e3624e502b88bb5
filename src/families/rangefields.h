#pragma once

#include <functional>
#include <string>

#include "families/panel.h"

// "$" + text read as a 32-bit hexadecimal integer; false when it is not one.
bool ReadHexEdit(const std::string& text, int& value);
// Upper-case hexadecimal without prefix ("%x").
std::string HexText(int value);

// Range fields shared by the memory panels: inclusive buffer offsets of the
// next operation, the device address of offset 0 and the two capacities.
class TRangeFields {
public:
  virtual ~TRangeFields() = default;

  int RangeStart = 0;
  int RangeEnd = 0;
  int BaseAddress = 0;
  int MemCapacity = 0;
  int EepromCapacity = 0;
  // The two edits' texts (upper case).
  std::string StartText = "0";
  std::string EndText = "0";
  // The system beep of a rejected entry.
  std::function<void()> OnBeep;
  // Runs after every mutator (a typed entry, accepted or put back, included)
  // so a view can mirror the fields while a task runs. Code that sets fields
  // directly calls Changed() when done.
  std::function<void()> OnChanged;
  void Changed() {
    if (OnChanged) OnChanged();
  }

  // The limit an end must stay below (the selected area's size).
  virtual int EndLimit() const { return EepromCapacity; }

  // Accepts Start >= 0, End >= Start and End below the limit: both fields and
  // both edits change. Otherwise nothing changes.
  bool SetRange(int start, int end);
  // A typed entry. A rejected one beeps and puts the previous value back
  // (the whole edit then selected); the result says whether it was accepted.
  bool StartEditChange(const std::string& text);
  bool EndEditChange(const std::string& text);
  void ShowRange(); // edits := the two fields
  // Set to the whole edit when an entry was rejected (the view selects it).
  bool SelectAllRequested = false;

private:
  void Reject(std::string& text, int previous);
};

// The "range" input of a panel with range fields: "START:END" in hexadecimal
// ("0x" or "$" allowed before each number).
TPanelInput RangeInput(TRangeFields& fields);

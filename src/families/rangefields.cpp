#include "families/rangefields.h"

#include "editor/delphifmt.h"

#include <cctype>
#include <cstdint>
#include <cstdio>

bool ReadHexEdit(const std::string& text, int& value) {
  // Up to eight digits, as a 32-bit integer (so 80000000 and above read negative).
  if (text.empty() || text.size() > 8) return false;
  std::uint32_t v = 0;
  for (char c : text) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    const int d = std::isdigit(static_cast<unsigned char>(c))
                      ? c - '0'
                      : std::toupper(static_cast<unsigned char>(c)) - 'A' + 10;
    v = (v << 4) | static_cast<std::uint32_t>(d);
  }
  value = static_cast<int>(static_cast<std::int32_t>(v));
  return true;
}

std::string HexText(int value) {
  return Format("%x", {value});
}

void TRangeFields::ShowRange() {
  StartText = HexText(RangeStart);
  EndText = HexText(RangeEnd);
  Changed();
}

bool TRangeFields::SetRange(int start, int end) {
  if (start < 0 || end < start || end >= EndLimit()) return false;
  RangeStart = start;
  RangeEnd = end;
  ShowRange();
  return true;
}

void TRangeFields::Reject(std::string& text, int previous) {
  if (OnBeep) OnBeep();
  text = HexText(previous);
  SelectAllRequested = true;
  Changed();
}

bool TRangeFields::StartEditChange(const std::string& text) {
  int v = 0;
  if (!ReadHexEdit(text, v) || v < 0 || v > RangeEnd) {
    Reject(StartText, RangeStart);
    return false;
  }
  StartText = text;
  RangeStart = v;
  Changed();
  return true;
}

bool TRangeFields::EndEditChange(const std::string& text) {
  int v = 0;
  if (!ReadHexEdit(text, v) || v < 0 || v >= EndLimit()) {
    Reject(EndText, RangeEnd);
    return false;
  }
  EndText = text;
  RangeEnd = v;
  Changed();
  return true;
}

namespace {
// One number of a range: hexadecimal, "0x", "$" or a trailing "h" allowed.
bool RangeNumber(std::string text, int& value) {
  if (text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0)
    text.erase(0, 2);
  else if (!text.empty() && text[0] == '$')
    text.erase(0, 1);
  else if (text.size() > 1 && (text.back() == 'h' || text.back() == 'H'))
    text.pop_back();
  return ReadHexEdit(text, value) && value >= 0;
}
} // namespace

TPanelInput RangeInput(TRangeFields& fields) {
  TPanelInput input;
  input.Help = "START:END in hexadecimal";
  input.Set = [&fields](const std::string& value, std::string& error) {
    const auto colon = value.find(':');
    int start = 0, end = 0;
    if (colon == std::string::npos || !RangeNumber(value.substr(0, colon), start) ||
        !RangeNumber(value.substr(colon + 1), end)) {
      error = "expected START:END in hexadecimal";
      return false;
    }
    if (start > end) {
      error = "the start " + HexText(start) + " is after the end " + HexText(end);
      return false;
    }
    if (!fields.SetRange(start, end)) {
      error = "the range holds 0:" + HexText(fields.EndLimit() - 1);
      return false;
    }
    return true;
  };
  return input;
}

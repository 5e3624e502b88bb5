#include "families/hc908frame.h"

#include <algorithm>
#include <cctype>

namespace {
bool Digits(const std::string& text) {
  return !text.empty() && text.size() <= 7 && std::all_of(text.begin(), text.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
  });
}
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}
std::string Upper(std::string text) {
  for (char& c : text)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}
} // namespace

Thc908Frame::Thc908Frame() : THC05Frame(KindName, "HC08BaseFrame") {
  Buttons = {&ReadBtn, &VerifyBtn, &ProgramBtn, &EraseFlashBtn, &AutoBaudBtn};
  Checks = {&ProgramModifiedOnlyCheck, &SecurityCheck, &EEPROMRadio, &AllMemRadio};
  BlankCheckBtn.Visible = false;
  LockoutDisableBtn.Visible = false;
  LockoutEnableBtn.Visible = false;
  OscillatorEnabled = false;
  Inputs.erase("osc");
  BaudItems = {"75",   "110",  "150",  "300",   "600",   "900",   "1200",
               "1800", "2400", "3600", "3840",  "4430",  "4800",  "7200",
               "7680", "8861", "9600", "14400", "19200", "28800", "38400"};

  TPanelInput baud;
  baud.Help = "the monitor's baud rate";
  baud.Set = [this](const std::string& value, std::string& error) {
    if (!Digits(value) || std::stoi(value) == 0) {
      error = "expected the baud rate (digits)";
      return false;
    }
    return SetBaudText(value);
  };
  Inputs["baud"] = baud;

  TPanelInput security;
  security.Help = "XX-XX-XX-XX-XX-XX-XX-XX or none";
  security.Set = [this](const std::string& value, std::string& error) {
    std::string v = value;
    for (char& c : v)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (v == "none") {
      SecurityCheck.Checked = false;
      Changed();
      return true;
    }
    if (!SetSecurityText(value)) {
      error = "expected eight two-digit hexadecimal groups XX-XX-XX-XX-XX-XX-XX-XX";
      return false;
    }
    SecurityCheck.Checked = true;
    Changed();
    return true;
  };
  Inputs["security"] = security;
}

bool Thc908Frame::SetBaudText(const std::string& text) {
  if (!Digits(text) || std::stoi(text) == 0) return false;
  BaudText = text;
  BaudRate = std::stoi(text);
  Changed();
  return true;
}

bool Thc908Frame::ValidSecurityText(const std::string& text) {
  if (text.size() != 23) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool dash = i % 3 == 2;
    if (dash ? text[i] != '-' : HexDigit(text[i]) < 0) return false;
  }
  return true;
}

bool Thc908Frame::ParseSecurity(const std::string& text, std::uint8_t (&bytes)[8]) {
  if (!ValidSecurityText(text)) return false;
  for (int i = 0; i < 8; ++i)
    bytes[i] = static_cast<std::uint8_t>(HexDigit(text[i * 3]) * 16 + HexDigit(text[i * 3 + 1]));
  return true;
}

bool Thc908Frame::SetSecurityText(const std::string& text) {
  if (!ValidSecurityText(text)) return false;
  SecurityText = Upper(text);
  Changed();
  return true;
}

std::string Thc908Frame::InputText(const std::string& option) const {
  return option == "baud" ? std::to_string(BaudRate) : std::string();
}

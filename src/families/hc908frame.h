#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "families/hc05frame.h"

// The HC908 memory panel (Thc908Frame): the MCU panel's range edits, areas
// and Read / Verify / Program, with the monitor's "Baud" box, "Auto Baud
// Rate", the "Security Bytes" check box and its eight-byte mask edit, and
// "Erase Flash" in place of the oscillator, blank-check and lockout controls.
class Thc908Frame : public THC05Frame {
public:
  static constexpr const char* KindName = "hc908";
  static constexpr const char* DefaultSecurity = "00-00-00-00-00-00-00-00";
  Thc908Frame();

  TPanelButton EraseFlashBtn{"Erase Flash"};
  TPanelButton AutoBaudBtn{"Auto Baud Rate"};
  TPanelCheck SecurityCheck{"Security Bytes", true};

  std::string BaudLabel = "Baud ";
  std::vector<std::string> BaudItems;
  std::string BaudText = "4800";
  int BaudRate = 8861; // the box's value once a device attaches
  std::string SecurityMask = "AA-AA-AA-AA-AA-AA-AA-AA";
  std::string SecurityText = DefaultSecurity;

  // 1 000 000 div the baud rate (0 without a rate).
  int BitTime() const { return BaudRate > 0 ? 1000000 / BaudRate : 0; }
  // A typed or chosen rate: digits only; the value follows the box.
  bool SetBaudText(const std::string& text);
  // Eight two-digit hexadecimal groups separated by "-"; anything else is
  // refused and changes nothing.
  bool SetSecurityText(const std::string& text);
  static bool ValidSecurityText(const std::string& text);
  // The eight bytes of a valid security text.
  std::string InputText(const std::string& option) const override;
  static bool ParseSecurity(const std::string& text, std::uint8_t (&bytes)[8]);
};

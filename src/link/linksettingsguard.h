#pragma once

#include <cstdint>
#include <optional>

class TUSBInt;

// Puts back what a family changed on the link for one command: the request
// time-out, and the module's wait time and bit rate when they were set
// before, so no setting leaks into the next operation.
class TLinkSettingsGuard {
public:
  explicit TLinkSettingsGuard(TUSBInt& link);
  ~TLinkSettingsGuard();
  TLinkSettingsGuard(const TLinkSettingsGuard&) = delete;
  TLinkSettingsGuard& operator=(const TLinkSettingsGuard&) = delete;

private:
  TUSBInt& Link;
  int Timeout;
  std::optional<std::uint32_t> WaitTime;
  std::optional<float> BitRate;
};

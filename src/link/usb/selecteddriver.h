#pragma once

#include <string>

#include "link/usb/usbdriver.h"

// The driver contract over another driver, showing one device object only.
// A process that was told which module is its own (a production line runs one
// process per module) never probes, opens or resets the others, so it cannot
// disturb a module another process is programming.
class TSelectedDriver : public TUsbDriver {
public:
  TSelectedDriver(TUsbDriver& inner, std::string name);
  ~TSelectedDriver() override;
  TSelectedDriver(const TSelectedDriver&) = delete;
  TSelectedDriver& operator=(const TSelectedDriver&) = delete;

  const std::string& Selected() const { return Name; }

  bool Probe(const std::string& name) override;
  THandle Open(const std::string& name, int& sysError) override;
  bool Close(THandle handle, int& sysError) override;
  TDrvStatus IoControl(THandle handle, std::uint32_t code, const std::uint8_t* in,
                       std::uint32_t inSize, std::uint8_t* out, std::uint32_t outSize,
                       std::uint32_t& returned, std::uint32_t timeoutMs, int& sysError) override;
  void PollEvents() override;
  bool Wait(unsigned ms) override;

private:
  TUsbDriver& Inner;
  std::string Name;
};

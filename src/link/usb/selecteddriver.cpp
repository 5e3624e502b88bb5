#include "link/usb/selecteddriver.h"

#include <utility>

TSelectedDriver::TSelectedDriver(TUsbDriver& inner, std::string name)
    : Inner(inner), Name(std::move(name)) {
  Inner.OnDeviceChange = [this](bool arrival) {
    if (OnDeviceChange) OnDeviceChange(arrival);
  };
}

TSelectedDriver::~TSelectedDriver() {
  Inner.OnDeviceChange = nullptr;
}

bool TSelectedDriver::Probe(const std::string& name) {
  return name == Name && Inner.Probe(name);
}

TUsbDriver::THandle TSelectedDriver::Open(const std::string& name, int& sysError) {
  if (name != Name) {
    sysError = SysErrorNotFound;
    return InvalidHandle;
  }
  return Inner.Open(name, sysError);
}

bool TSelectedDriver::Close(THandle handle, int& sysError) {
  return Inner.Close(handle, sysError);
}

TDrvStatus TSelectedDriver::IoControl(THandle handle, std::uint32_t code, const std::uint8_t* in,
                                      std::uint32_t inSize, std::uint8_t* out,
                                      std::uint32_t outSize, std::uint32_t& returned,
                                      std::uint32_t timeoutMs, int& sysError) {
  // Only handles this driver gave out exist here: they all belong to the one device.
  return Inner.IoControl(handle, code, in, inSize, out, outSize, returned, timeoutMs, sysError);
}

void TSelectedDriver::PollEvents() {
  Inner.PollEvents();
}

bool TSelectedDriver::Wait(unsigned ms) {
  return Inner.Wait(ms);
}

#include "families/serialbootmcu.h"

#include <algorithm>

#include "link/usb/usbdriver.h"
#include "shell/appservices.h"

namespace {
TMcuTraits BootTraits(TModule module, const TMcuTraits::TBlockCommands& commands) {
  TMcuTraits t;
  t.Module = module;
  t.Blocks = commands;
  t.NeedsOscillator = false;
  return t;
}
} // namespace

TSerialBootMCU::TSerialBootMCU(const TDevInfo& info, TModule module, TBlockCommands commands)
    : TMcuFamily(info, BootTraits(module, commands)) {}

std::uint8_t TSerialBootMCU::PowerSetupByte() const {
  return static_cast<std::uint8_t>(std::min<std::uint32_t>(PowerSetupTime / 10u, 0xFF));
}

void TSerialBootMCU::WaitMs(std::uint32_t ms) const {
  if (ms == 0) return;
  if (!UsbDriver().Wait(ms)) Services().Sleep(static_cast<int>(ms));
}

TTaskResult TSerialBootMCU::SendBootConnect(std::uint16_t command, float p1Low, float p1High,
                                            const std::function<void(TFrame&)>& fill,
                                            TFrame& reply) {
  TFrame request = MakeRequest(command);
  if (fill) fill(request);
  TUSBInt::SetPinLimits(request, ConnectionFrame->PowerPreset, p1Low, p1High);
  reply.fill(0);
  const TTaskResult r = Link().SendCommand(request, reply, true);
  TPinResults results;
  TUSBInt::DecodePinResults(reply, results);
  ConnectionFrame->ShowPinResults(results, true);
  return r;
}

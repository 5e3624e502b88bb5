#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "link/usb/virtualbackend.h"

// A module that stops telling the truth: the virtual module runs every
// request as usual, but while Hostile is set the replies the program reads
// on endpoint 0x81 come from a script of arbitrary bytes (status, length and
// contents), as a faulty or hostile USB device could send them. When the
// script runs out the module's own replies come through again.
class THostileBackend : public TUsbBackend {
public:
  TVirtualBackend Inner;

  bool Hostile = false;
  // Besides the command replies: what the control transfers read (the
  // descriptors and vendor requests of finding and installing the module),
  // and the sample blocks on endpoint 2.
  bool ControlToo = false;
  bool SamplesToo = false;
  std::vector<std::uint8_t> Script;
  std::size_t At = 0;

  std::vector<TUsbDeviceId> Enumerate() override { return Inner.Enumerate(); }
  std::unique_ptr<TUsbPort> Open(std::uint64_t key, TUsbStatus& status) override;
  void PollEvents() override;
  bool Wait(unsigned ms) override { return Inner.Wait(ms); }

  // The next script byte; false when the script is done.
  bool Next(std::uint8_t& value);
};

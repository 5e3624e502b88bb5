#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "devices/connection.h"
#include "link/debugwnd.h"
#include "link/usb/ezusbdriver.h"
#include "link/usbinterface.h"
#include "shell/appservices.h"
#include "sim/pinmodel.h"
#include "sim/virtualmodule.h"
#include "support/hostilebackend.h"
#include "support/recorderservices.h"

// What the hostile runs share: the input read as choices, then the rest as
// the module's script.
class THostileReader {
public:
  THostileReader(const std::uint8_t* data, std::size_t size) : Data(data), Size(size) {}
  std::uint8_t Byte() { return At < Size ? Data[At++] : 0; }
  int Word() { return Byte() | (Byte() << 8); }
  std::vector<std::uint8_t> Rest() const { return {Data + std::min(At, Size), Data + Size}; }

private:
  const std::uint8_t* Data;
  std::size_t Size;
  std::size_t At = 0;
};

// The program's link over a hostile backend with one virtual module
// plugged in, as at start before the search; put back as it was at the end.
class THostileSession {
public:
  TRecorderServices Rec;
  THostileBackend Backend;
  std::shared_ptr<TVirtualModule> Module;

  THostileSession() : Scope(Rec), Driver(Backend) {
    SetUsbDriver(&Driver);
    DebugWin().Clear();
    DebugWin().ListenTo(Driver);
    UsbConList().Clear();
    Module = Backend.Inner.Plug();
    Driver.PollEvents();
    Link().Close();
    Link().CurrentModule = tmNone;
    StartLink();
  }
  ~THostileSession() {
    Backend.Hostile = false;
    Link().Close();
    Link().CurrentModule = tmNone;
    Link().OnError = nullptr;
    Driver.OnDeviceChange = nullptr;
    UsbConList().Clear();
    SetUsbDriver(nullptr);
  }
  THostileSession(const THostileSession&) = delete;
  THostileSession& operator=(const THostileSession&) = delete;

  // Supply off, no programming voltage and every logic pin released.
  bool TargetIdle(std::string& why, const std::string& what) const {
    const TPinModel& pins = Module->Pins();
    if (pins.SupplyOn() || pins.P1Code() != 0) {
      why = what + ": target left powered";
      return false;
    }
    for (int pin = PinP2; pin <= PinP8; ++pin)
      if (pins.LogicState(pin) != 2) {
        why = what + ": a pin left driven";
        return false;
      }
    return true;
  }

private:
  TServicesScope Scope;
  TEzUsbDriver Driver;
};

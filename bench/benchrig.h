#pragma once

// A programmer page over a fresh virtual module with the device's part in
// its socket, as the benchmarks of the families drive it.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "devices/socketpart.h"
#include "devices/connection.h"
#include "devices/devlist.h"
#include "devices/taskexec.h"
#include "editor/xhexedit.h"
#include "families/familyclasses.h"
#include "families/framedpage.h"
#include "link/usb/ezusbdriver.h"
#include "link/usb/virtualbackend.h"
#include "link/usbinterface.h"
#include "sim/virtualmodule.h"
#include "sim/virtualsocket.h"

template <class TDeviceT> struct TBenchRig {
  TVirtualBackend Backend;
  TEzUsbDriver Driver{Backend};
  std::shared_ptr<TVirtualModule> Module;
  std::unique_ptr<TDeviceList> List = CreateDeviceList();
  TXHexEdit Buffer;
  TFramedPage Page;
  std::unique_ptr<TVirtualSocket> Socket;
  TDeviceT* Device = nullptr;
  bool Ready = false;

  // `module` is loaded first unless it is tmNone; `prepare` sets the page up
  // before the part goes in (false: the rig is not ready).
  TBenchRig(const char* id, TModule module,
            const std::function<bool(TDeviceT&, TFramedPage&)>& prepare = nullptr) {
    SetUsbDriver(&Driver);
    Module = Backend.Plug();
    Driver.PollEvents();
    StartLink();
    if (!FindModule() || Link().InitModule() != trSuccess) return;
    if (module != tmNone && Link().LoadModule(module) != trSuccess) return;
    TaskForm().ProgramConfirmation = false;
    Device = dynamic_cast<TDeviceT*>(List->FindByID(id));
    if (!Device) return;
    Page.XHexEdit1 = &Buffer;
    Page.AttachDevice(Device);
    if (prepare && !prepare(*Device, Page)) return;
    Socket = std::make_unique<TVirtualSocket>(*Module);
    std::string error;
    Ready = Socket->Insert(SocketPartOf(*Device), error);
  }
  ~TBenchRig() {
    if (Device) Device->DetachPage(&Page);
    Link().Close();
    Link().CurrentModule = tmNone;
    Link().OnError = nullptr;
    UsbDriver().OnDeviceChange = nullptr;
    SetUsbDriver(nullptr);
  }
  TBenchRig(const TBenchRig&) = delete;

  // What the runs of an operation took: virtual time (the part's own
  // clock), wall time of the host code, command frames.
  struct TTimes {
    double VirtualUs = 0, WallUs = 0, Frames = 0;
    std::int64_t Runs = 0;
    void Report(benchmark::State& state) const {
      state.counters["virtual_ms"] = VirtualUs / Runs / 1000.0;
      state.counters["host_share_pct"] = 100.0 * WallUs / VirtualUs;
    }
  };
  // Runs `operation` once per iteration (`before` untimed ahead of each);
  // false, with the benchmark skipped, when one fails.
  bool Time(benchmark::State& state, const std::function<bool()>& operation, TTimes& times,
            const std::function<void()>& before = nullptr) {
    for (auto _ : state) {
      if (before) before();
      const std::uint64_t v0 = Backend.Clock().Now();
      const std::uint64_t f0 = Link().FrameCount;
      const auto w0 = std::chrono::steady_clock::now();
      const bool ok = operation();
      const auto w1 = std::chrono::steady_clock::now();
      if (!ok) {
        state.SkipWithError("the operation failed");
        return false;
      }
      times.VirtualUs += static_cast<double>(Backend.Clock().Now() - v0);
      times.Frames += static_cast<double>(Link().FrameCount - f0);
      times.WallUs += std::chrono::duration<double, std::micro>(w1 - w0).count();
      ++times.Runs;
    }
    return true;
  }
  TBenchRig& operator=(const TBenchRig&) = delete;
};

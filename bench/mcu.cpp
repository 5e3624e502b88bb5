// The microcontroller families over the virtual module: a whole operation
// from connect (talker download, for "Auto" the bootstrap baud search) to
// power off. Per operation:
//   virtual_ms      the operation's time on the virtual clock (what a user waits)
//   frames          command frames sent
//   host_share_pct  wall time spent by the host code / virtual time
#include <benchmark/benchmark.h>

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
#include "sim/simclock.h"
#include "sim/virtualmodule.h"
#include "sim/virtualsocket.h"

#include "benchrig.h"

namespace {

struct TRig : TBenchRig<TDevice> {
  // The serial-boot parts have no oscillator box (osc is null for them).
  TRig(const char* id, const char* osc)
      : TBenchRig(id, tmMotorola, [osc](TDevice&, TFramedPage& page) {
          TPanel* panel = page.FrontPanel();
          std::string error;
          return panel && (!osc || panel->SetInput("osc", osc, error));
        }) {}
};

void McuOperation(benchmark::State& state, const char* id, const char* osc, const char* button) {
  TRig rig(id, osc);
  if (!rig.Ready) {
    state.SkipWithError("the device or its virtual part is not available");
    return;
  }
  for (int i = 0; i < rig.Buffer.DataSize(); ++i)
    rig.Buffer.Data()[i] = static_cast<std::uint8_t>(i * 31 + state.iterations());
  TRig::TTimes times;
  const auto press = [&] {
    return rig.Page.PressButton(button) && TaskForm().TaskResult == trSuccess;
  };
  // Each run programs other data, so every byte is erased and written.
  const auto change = [&] {
    for (int i = 0; i < rig.Buffer.DataSize(); ++i)
      rig.Buffer.Data()[i] = static_cast<std::uint8_t>(rig.Buffer.Data()[i] ^ 0x5A);
  };
  if (!rig.Time(state, press, times, change)) return;
  times.Report(state);
  state.counters["frames"] = times.Frames / times.Runs;
}

const bool Registered = [] {
  struct TCase {
    const char* Id;
    const char* Osc;
    const char* Button;
  };
  static const TCase cases[] = {
      {"mc05b6", "4000", "Read"},
      {"mc05b6", "4000", "Program"},
      {"mc11e9_4", "4000", "Read"},
      {"mc11e9_4", "auto", "Read"},
      {"mc11e9_4", "4000", "Program"},
      // Background debug: the clock search, and the S12 byte-wise sector writes.
      {"9s12d604", "auto", "Read"},
      {"9s12d604", "4000", "Program"},
      {"m91228a4", "4000", "Program"},
      // The serial-boot parts: 16-byte reads on the CR16, the measured rate on the NEC.
      {"necf828A", nullptr, "Read"},
      {"necf828A", nullptr, "Program"},
      {"cr16hcs5", nullptr, "Read"},
      {"st6240", nullptr, "Program"},
  };
  for (const TCase& c : cases)
    benchmark::RegisterBenchmark(
        (std::string(c.Button) + "/" + c.Id + (c.Osc ? std::string("/osc_") + c.Osc : "")).c_str(),
        McuOperation, c.Id, c.Osc, c.Button)
        ->Unit(benchmark::kMillisecond);
  return true;
}();

} // namespace

BENCHMARK_MAIN();

// Read, program and verify of flash PICs over the virtual module. Per operation:
//   virtual_ms  the operation's time on the virtual clock (what a user waits)
//   bound_ms    the least time the part allows for programming: one write
//               time per word of the areas (0 for reading and verifying)
//   host_share  wall time spent by the host code / virtual time
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "devices/socketpart.h"
#include "devices/connection.h"
#include "devices/devlist.h"
#include "devices/taskexec.h"
#include "editor/xhexedit.h"
#include "families/familyclasses.h"
#include "families/pic16f84.h"
#include "link/usb/ezusbdriver.h"
#include "link/usb/virtualbackend.h"
#include "link/usbinterface.h"
#include "sim/simclock.h"
#include "sim/virtualmodule.h"
#include "sim/virtualsocket.h"

#include "benchrig.h"

namespace {

enum class TBenchOp { Read, Program, Verify };

struct TRig : TBenchRig<TPIC16F84> {
  explicit TRig(const char* id) : TBenchRig(id, tmNone) {}
};

void Pic(benchmark::State& state, const char* id, TBenchOp op) {
  TRig rig(id);
  if (!rig.Ready) {
    state.SkipWithError("the device or its virtual part is not available");
    return;
  }
  // Blank words: what programs and verifies on any part.
  for (int i = 0; i < rig.Buffer.DataSize(); ++i)
    rig.Buffer.Data()[i] = 0xFF;
  TPIC16F84& d = *rig.Device;
  TRig::TTimes times;
  if (!rig.Time(
          state,
          [&] {
            return (op == TBenchOp::Read      ? d.ReadBtnClick()
                    : op == TBenchOp::Program ? d.ProgramBtnClick()
                                              : d.VerifyBtnClick()) == trSuccess;
          },
          times))
    return;
  const double words = (d.prCap + d.e2cap + d.idCap + 2) / 2.0;
  const double bound = op == TBenchOp::Program ? words * d.e2Tw : 0.0;
  times.Report(state);
  state.counters["bound_ms"] = bound / 1000.0;
  state.counters["words"] = words;
}

const bool Registered = [] {
  for (const char* id : {"p16f877A", "p16f84", "p12f509"}) {
    for (auto [name, op] :
         {std::pair{"Read/", TBenchOp::Read}, std::pair{"Program/", TBenchOp::Program},
          std::pair{"Verify/", TBenchOp::Verify}})
      benchmark::RegisterBenchmark((std::string(name) + id).c_str(), Pic, id, op)
          ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

} // namespace

BENCHMARK_MAIN();

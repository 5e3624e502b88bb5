// Flash read and program of AVR and AT89S parts over the virtual module, with
// the parts' modelled instruction and write timings. Per operation:
//   virtual_ms  the operation's time on the virtual clock (what a user waits)
//   bound_ms    the least time the part allows: one 32-bit instruction per
//               byte at the SCK period, plus one write cycle per page (or per
//               byte on unpaged parts)
//   host_share  wall time spent by the host code / virtual time
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "devices/connection.h"
#include "devices/devlist.h"
#include "devices/taskexec.h"
#include "editor/xhexedit.h"
#include "families/at90s23.h"
#include "families/familyclasses.h"
#include "link/usb/ezusbdriver.h"
#include "link/usb/virtualbackend.h"
#include "link/usbinterface.h"
#include "sim/atmelpart.h"
#include "sim/simclock.h"
#include "sim/virtualmodule.h"
#include "sim/virtualsocket.h"

#include "benchrig.h"

namespace {

enum class TBenchOp { Read, Program };

struct TRig : TBenchRig<TAtmelIsp> {
  explicit TRig(const char* id)
      : TBenchRig(id, tmAtmel, [](TAtmelIsp& d, TFramedPage&) {
          return d.MemoryFrame && d.MemoryFrame->SelectArea(true);
        }) {}
};

double Bound(TRig& rig, TBenchOp op) {
  const auto& facts = rig.Socket->PartAs<TAtmelPart>()->Facts();
  const double bytes = facts.FlashBytes;
  double us = bytes * 32 * (rig.Device->e2Tc & 0xFF);
  if (op == TBenchOp::Program) {
    const double cycles = facts.PageWords ? bytes / (2.0 * facts.PageWords) : bytes;
    us += cycles * facts.FlashWriteUs;
  }
  return us;
}

void AtmelFlash(benchmark::State& state, const char* id, TBenchOp op) {
  TRig rig(id);
  if (!rig.Ready) {
    state.SkipWithError("the device or its virtual part is not available");
    return;
  }
  for (int i = 0; i < rig.Buffer.DataSize(); ++i)
    rig.Buffer.Data()[i] = static_cast<std::uint8_t>(i * 31);
  TRig::TTimes times;
  // The same image again programs no bit the other way.
  if (!rig.Time(
          state,
          [&] {
            return (op == TBenchOp::Read ? rig.Device->ReadBtnClick()
                                         : rig.Device->ProgramBtnClick()) == trSuccess;
          },
          times))
    return;
  const double bound = Bound(rig, op);
  times.Report(state);
  state.counters["bound_ms"] = bound / 1000.0;
  state.counters["over_bound"] = times.VirtualUs / times.Runs / bound;
  state.counters["bytes"] = rig.Device->MemCap;
}

const bool Registered = [] {
  // ATmega16 (paged), AT90S2313 (byte by byte), ATmega128 (the largest).
  for (const char* id : {"90s2m16", "90s2313", "90s2m128"}) {
    benchmark::RegisterBenchmark((std::string("Read/") + id).c_str(), AtmelFlash, id,
                                 TBenchOp::Read)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("Program/") + id).c_str(), AtmelFlash, id,
                                 TBenchOp::Program)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

} // namespace

BENCHMARK_MAIN();

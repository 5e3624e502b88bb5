// Read and program of serial memories over the virtual module, with the parts'
// modelled bus and write-cycle timings. Per operation:
//   virtual_ms  the operation's time on the virtual clock (what a user waits)
//   bound_ms    the least time the part itself allows: its data bits at the
//               bus clock, plus one write cycle per page of its page buffer
//   host_share  wall time spent by the host code / virtual time
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>

#include "devices/connection.h"
#include "devices/devlist.h"
#include "devices/taskexec.h"
#include "editor/xhexedit.h"
#include "families/e2mem.h"
#include "families/familyclasses.h"
#include "link/usb/ezusbdriver.h"
#include "link/usb/virtualbackend.h"
#include "link/usbinterface.h"
#include "sim/i2ceeprom.h"
#include "sim/m25ppart.h"
#include "sim/microwirepart.h"
#include "sim/mismempart.h"
#include "sim/sde2506part.h"
#include "sim/simclock.h"
#include "sim/virtualmodule.h"
#include "sim/virtualsocket.h"

#include "benchrig.h"

namespace {

enum class TBenchOp { Read, Program };

struct TRig : TBenchRig<TE2MEM> {
  TRig(const char* id, TModule module) : TBenchRig(id, module) {}
};

// The part's own bound for an operation over its whole array, in microseconds.
double I2CBound(TRig& rig, TBenchOp op) {
  const auto* part = rig.Socket->PartAs<TI2CEeprom>();
  const double bitUs = 2.0 * (rig.Device->e2Tc & 0xFF);
  const double bytes = part->Facts().Capacity;
  double us = bytes * 9 * bitUs;
  if (op == TBenchOp::Program) us += (bytes / part->Facts().PageSize) * part->Facts().WriteCycleUs;
  return us;
}

// Microwire: one sequential READ, or one WRITE instruction and one write
// cycle per word (the parts have no page buffer).
double MicrowireBound(TRig& rig, TBenchOp op) {
  const auto* part = rig.Socket->PartAs<TMicrowirePart>();
  const double bitUs = 2.0 * (rig.Device->e2Tc & 0xFF);
  const double bytes = rig.Device->e2cap;
  const double width = rig.Device->e2org == 16 ? 16 : 8;
  const double words = bytes * 8 / width;
  const double instruction = 3 + rig.Device->e2len;
  if (op == TBenchOp::Read) return (instruction + bytes * 8) * bitUs;
  return words * ((instruction + width) * bitUs + static_cast<double>(part->WriteCycleUs));
}

// SPI flash: one READ, or the data bits plus one page program per 256 bytes.
double M25PBound(TRig& rig, TBenchOp op) {
  const auto* part = rig.Socket->PartAs<TM25PPart>();
  const double bitUs = 2.0 * (rig.Device->e2Tc & 0xFF);
  const double bytes = rig.Device->e2cap;
  if (op == TBenchOp::Read) return (32 + bytes * 8) * bitUs;
  return bytes * 8 * bitUs + (bytes / 256) * static_cast<double>(part->WriteCycleUs);
}

// The older memories: one instruction per word or byte (no sequential read),
// and for a program its write cycle; the SDE2506 takes its address and
// control bit, then shifts the byte out, and erases before it writes.
double MisMemBound(TRig& rig, TBenchOp op) {
  const double bitUs = 2.0 * (rig.Device->e2Tc & 0xFF);
  const double bytes = rig.Device->e2cap;
  if (const auto* part = rig.Socket->PartAs<TThreeWirePart>()) {
    const double width = rig.Device->e2org == 16 ? 16 : 8;
    const double units = bytes * 8 / width;
    const double bits = 3 + rig.Device->e2len + width;
    if (op == TBenchOp::Read) return units * bits * bitUs;
    return units * (bits * bitUs + part->Facts().WriteCycleUs);
  }
  if (op == TBenchOp::Read) return bytes * 16 * bitUs;
  return bytes * (16 * bitUs + 2.0 * TSDE2506Part::ProgramUs);
}

struct TBenchDevice {
  const char* Id;
  std::function<double(TRig&, TBenchOp)> Bound;
  TModule Module = tmEEPROM;
};

const TBenchDevice Devices[] = {
    {"i2cn256", I2CBound},                    // 24C256
    {"miwi86", MicrowireBound},               // 93C86
    {"m25p80", M25PBound},                    // M25P80
    {"m6m80041", MisMemBound, tmEEPROM_MIS},  // M6M80041
    {"tcto02", MisMemBound, tmEEPROM_MIS},    // TC89102P
    {"cat64lc40", MisMemBound, tmEEPROM_MIS}, // CAT64LC40
    {"cxso13", MisMemBound, tmEEPROM_MIS},    // CXK1013
    {"sdes06", MisMemBound, tmEEPROM_MIS},    // SDE2506
};

void SerialMemory(benchmark::State& state, const TBenchDevice& device, TBenchOp op) {
  TRig rig(device.Id, device.Module);
  if (!rig.Ready) {
    state.SkipWithError("the device or its virtual part is not available");
    return;
  }
  for (int i = 0; i < rig.Buffer.DataSize(); ++i)
    rig.Buffer.Data()[i] = static_cast<std::uint8_t>(i * 31);
  TRig::TTimes times;
  if (!rig.Time(
          state,
          [&] {
            return (op == TBenchOp::Read ? rig.Device->ReadBtnClick()
                                         : rig.Device->ProgramBtnClick()) == trSuccess;
          },
          times))
    return;
  const double bound = device.Bound(rig, op);
  times.Report(state);
  state.counters["bound_ms"] = bound / 1000.0;
  state.counters["over_bound"] = times.VirtualUs / times.Runs / bound;
  state.counters["bytes"] = rig.Device->e2cap;
}

const bool Registered = [] {
  for (const TBenchDevice& d : Devices) {
    benchmark::RegisterBenchmark((std::string("Read/") + d.Id).c_str(), SerialMemory, d,
                                 TBenchOp::Read)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("Program/") + d.Id).c_str(), SerialMemory, d,
                                 TBenchOp::Program)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

} // namespace

BENCHMARK_MAIN();

// The scope's work per block: the trigger search, the trace of a strip, and
// a whole acquisition tick over the virtual module. The page repeats a tick
// every 40 ms, so a tick must stay far below that.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

#include "link/usb/ezusbdriver.h"
#include "link/usb/virtualbackend.h"
#include "link/usbinterface.h"
#include "shell/consoleservices.h"
#include "sim/virtualmodule.h"
#include "tools/scopeacq.h"
#include "tools/stripraster.h"
#include "tools/waveformlist.h"

namespace {

void FillSine(TWaveFormList& list) {
  for (int i = 0; i < 2048; ++i)
    list.Buf.Samples[i] = static_cast<std::uint16_t>(155 + 150 * std::sin(i * 0.01));
}

void BM_ProcessBlock(benchmark::State& state) {
  TWaveFormList list;
  list.Add();
  FillSine(list);
  // A threshold the sine crosses late, so the search walks most of the block.
  const auto threshold = static_cast<std::int16_t>(state.range(0));
  for (auto _ : state) {
    list.ProcessBlock(threshold, TTriggerEdge::Rising, 2, 20000000);
    benchmark::DoNotOptimize(list[0].Samples.data());
  }
  state.SetItemsProcessed(state.iterations() * 2048);
}
BENCHMARK(BM_ProcessBlock)->Arg(100)->Arg(304);

void BM_TracePoints(benchmark::State& state) {
  TWaveFormList list;
  list.Add().Height = 400;
  FillSine(list);
  list.ProcessBlock(100, TTriggerEdge::Rising, 0, 20000000);
  for (auto _ : state)
    benchmark::DoNotOptimize(TracePoints(list[0], 0, list.LongestDuration(), 1024));
  state.SetItemsProcessed(state.iterations() * 2048);
}
BENCHMARK(BM_TracePoints);

void BM_AcquisitionTick(benchmark::State& state) {
  // The module's greeting lines go nowhere.
  std::FILE* null = std::fopen("/dev/null", "w");
  TConsoleServices console(true, true, null, null);
  TServicesScope scope(console);
  TVirtualBackend backend;
  TEzUsbDriver driver(backend);
  SetUsbDriver(&driver);
  backend.Plug();
  driver.PollEvents();
  UsbConList().RefreshConnections();
  Link().Open(0);
  Link().InitModule();
  TWaveFormList list;
  list.Add();
  TScopeAcquisition acq(list);
  ScopeSettings().Mode = TTriggerMode::Auto;
  acq.Go();
  for (auto _ : state)
    acq.Tick();
  acq.Stop();
  Link().Close();
  SetUsbDriver(nullptr);
  std::fclose(null);
  state.SetItemsProcessed(state.iterations() * 2048);
}
BENCHMARK(BM_AcquisitionTick);

} // namespace

BENCHMARK_MAIN();

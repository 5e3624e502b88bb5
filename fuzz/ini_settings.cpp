// The settings file the command line reads (the GUI's QSettings file in its
// INI form) on arbitrary bytes, and the option objects filled from it: every
// object saved and loaded again holds the same values.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "shell/docklayout.h"
#include "shell/hexeditopt.h"
#include "shell/inisettings.h"
#include "shell/programmeropt.h"
#include "shell/recfiles.h"
#include "shell/scriptopt.h"
#include "shell/settingsstore.h"

namespace {

// The reader takes a path: one file per process, rewritten for each input.
const std::string& InputPath() {
  static const std::string path = [] {
    char folder[] = "/tmp/kvfuzz-ini-XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    return std::string(folder) + "/Device Programmer.conf";
  }();
  return path;
}

template <class TOptions> void RoundTrip(const TSettingsStore& store) {
  TOptions first;
  first.Load(store);
  TMemorySettings saved;
  first.Save(saved);
  TOptions second;
  second.Load(saved);
  if (!(first == second)) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    std::ofstream out(InputPath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  TMemorySettings store;
  if (!ReadIniSettings(InputPath(), store)) std::abort();

  RoundTrip<TProgrammerOptions>(store);
  RoundTrip<TScriptOptions>(store);
  RoundTrip<THexEditOptions>(store);

  TRecentFiles recent;
  recent.Load(store);
  recent.MenuCaptions();
  LoadSplitterPos(store);
  TDockLayout dock;
  dock.Load(store, "Messages", 3);
  TDockSiteLayout site;
  site.Load(store, "Left");
  TWindowRect::Load(store);
  return 0;
}

// Device-script import on arbitrary text: the "#language" line picks the
// host (Pascal Script, or one of the four dialects of the other host), the
// script runs once with the program's script API over a fresh registry. An
// import ends in its devices or in message lines, never in a crash. Each
// run is stopped after a bounded number of lines.
//   build-fuzz/bin/fuzz_devscript_import fuzz/corpus/devscript_import -timeout=10

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "devices/devlist.h"
#include "families/familyclasses.h"
#include "scripting/devscriptimport.h"
#include "scripting/engine/types.h"
#include "scripting/fastscript.h"
#include "scripting/passcript.h"
#include "scripting/scriptapi.h"
#include "shell/aboutlist.h"
#include "support/recorderservices.h"

namespace {

// The import reads files of a folder: one folder per process.
const std::string& Folder() {
  static const std::string folder = [] {
    char name[] = "/tmp/kvfuzz-devscripts-XXXXXX";
    if (!mkdtemp(name)) std::abort();
    return std::string(name);
  }();
  return folder;
}

void Bound(kv::script::TScriptHost& host) {
  host.Engine().OnLine = [lines = 0](kv::script::TScriptEngine& e, int) mutable {
    if (++lines == 20000) e.Stop();
  };
  host.Engine().OnOutput = [](const std::string&) {};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string lower = kv::script::Lower(text);
  // Waits, and file access anywhere: not what this target is for.
  for (const char* skip : {"sleep", "savetofile", "loadfromfile", "openfile"})
    if (lower.find(skip) != std::string::npos) return 0;
  {
    std::ofstream out(Folder() + "/fuzz.kds", std::ios::binary | std::ios::trunc);
    out << text;
  }
  TRecorderServices rec;
  TServicesScope scope(rec);
  const std::unique_ptr<TDeviceList> list = CreateDeviceList();
  SetDeviceList(list.get());
  {
    kv::script::TScriptApi& api = kv::script::ScriptApi();
    kv::script::TPasScript pas(api);
    kv::script::TFastScript fs(api);
    Bound(pas);
    Bound(fs);
    kv::script::TDevScriptImport import(pas, api, fs);
    import.Folder = Folder();
    import.ImportFile("fuzz.kds");
    api.ClearProductInfo();
  }
  SetDeviceList(nullptr);
  AboutComponents() = TAboutComponents();
  return 0;
}

// Scripts of every dialect compiled and run on arbitrary text: a run ends in
// success or in a run-time error, never in a crash. Each run is stopped
// after a bounded number of lines; the first byte picks the dialect.
#include "scripting/engine/scriptengine.h"
#include "scripting/engine/types.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string lower = kv::script::Lower(text);
  if (lower.find("sleep") != std::string::npos) return 0;      // only waits
  if (lower.find("savetofile") != std::string::npos) return 0; // would write files anywhere
  kv::script::TScriptEngine engine;
  engine.SetLanguage(static_cast<kv::script::TScriptLanguage>(data[0] % 5));
  engine.SetScript(text);
  if (!engine.Compile()) return 0;
  int lines = 0;
  engine.OnLine = [&lines](kv::script::TScriptEngine& e, int) {
    if (++lines == 20000) e.Stop();
  };
  engine.OnOutput = [](const std::string&) {};
  engine.Execute();
  return 0;
}

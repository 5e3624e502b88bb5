// Finding the module, installing its firmware, identifying it and loading a
// protocol module (or rewriting its boot EEPROM) while the descriptors, the
// vendor requests and the command replies are arbitrary: no crash, no
// overrun, no endless loop, the target left unpowered.
//   build-fuzz/bin/fuzz_module_replies fuzz/corpus/module_replies -timeout=10

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/hostilerun.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string why;
  if (!RunHostileModuleStart(data, size, why)) {
    std::fprintf(stderr, "%s\n", why.c_str());
    std::abort();
  }
  return 0;
}

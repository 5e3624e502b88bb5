// The voltmeter, the hardware test, the self-test and the scope (its set-up
// and its sample blocks on endpoint 2, the trigger search, the CSV and the
// drawn strip) on a module whose replies and blocks are arbitrary: no crash,
// no overrun, the pins released at the end.
//   build-fuzz/bin/fuzz_tool_replies fuzz/corpus/tool_replies -timeout=10

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/hostilerun.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string why;
  if (!RunHostileTool(data, size, why)) {
    std::fprintf(stderr, "%s\n", why.c_str());
    std::abort();
  }
  return 0;
}

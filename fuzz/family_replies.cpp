// The device families against a module that answers with arbitrary replies
// (status, length and contents): no crash, no overrun, no endless loop, and
// the target always ends powered off with its pins released.
//   build-fuzz/bin/fuzz_family_replies -max_total_time=120 -timeout=10

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/hostilerun.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string why;
  if (!RunHostileOperation(data, size, why)) {
    std::fprintf(stderr, "%s\n", why.c_str());
    std::abort();
  }
  return 0;
}

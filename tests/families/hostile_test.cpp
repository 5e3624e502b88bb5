// A module that answers with arbitrary replies never crashes the program,
// never hangs it and never leaves the target powered: the fuzz target of the
// same name searches far more widely; this runs a fixed sample every time.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/hostilerun.h"

namespace {

TEST(HostileModule, RandomRepliesEndSafely) {
  std::mt19937 random(20261213);
  for (int run = 0; run < 400; ++run) {
    std::vector<std::uint8_t> data(static_cast<std::size_t>(8 + random() % 600));
    for (auto& b : data)
      b = static_cast<std::uint8_t>(random());
    std::string why;
    EXPECT_TRUE(RunHostileOperation(data.data(), data.size(), why)) << "run " << run << ": " << why;
  }
}

} // namespace

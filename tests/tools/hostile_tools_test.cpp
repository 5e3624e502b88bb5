// The measurement tools on a module whose replies and sample blocks are
// arbitrary: no crash, no hang, the pins released at the end. The fuzz
// target fuzz_tool_replies searches far more widely.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/hostilerun.h"

namespace {

TEST(HostileTools, RandomRepliesAndSampleBlocksEndSafely) {
  std::mt19937 random(20261215);
  for (int run = 0; run < 200; ++run) {
    std::vector<std::uint8_t> data(static_cast<std::size_t>(4 + random() % 300));
    for (auto& b : data)
      b = static_cast<std::uint8_t>(random());
    data[0] = static_cast<std::uint8_t>(run); // every tool, every block count
    std::string why;
    EXPECT_TRUE(RunHostileTool(data.data(), data.size(), why)) << "run " << run << ": " << why;
  }
}

} // namespace

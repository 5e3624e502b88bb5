#include <gtest/gtest.h>

#include "link/linksettingsguard.h"
#include "support/virtuallink.h"

namespace {

// A family that lengthens the time-out or changes the serial link for one
// command leaves the link and the module as it found them.
TEST(LinkSettingsGuard, PutsBackTimeoutWaitTimeAndBitRate) {
  TVirtualLink v;
  auto module = v.Plug();
  TUSBInt link;
  ASSERT_TRUE(link.Open(0));
  ASSERT_EQ(link.InitModule(), trSuccess);
  ASSERT_TRUE(link.SetWaitTime(10));
  ASSERT_TRUE(link.SetBitRate(9600));
  const TSerialLinkSettings before = module->SerialLink();
  const int timeout = link.Timeout;
  {
    TLinkSettingsGuard keep(link);
    link.Timeout = 20000;
    ASSERT_TRUE(link.SetWaitTime(50));
    ASSERT_TRUE(link.SetBitRate(1200));
    EXPECT_NE(module->SerialLink().WaitTime, before.WaitTime);
    EXPECT_NE(module->SerialLink().Divider, before.Divider);
  }
  EXPECT_EQ(link.Timeout, timeout);
  EXPECT_EQ(module->SerialLink().WaitTime, before.WaitTime);
  EXPECT_EQ(module->SerialLink().Divider, before.Divider);
  EXPECT_EQ(link.LastWaitTime, 10u);
  EXPECT_EQ(link.LastBitRate, 9600.0f);

  // Only the time-out changed: nothing is sent to the module.
  const std::uint64_t frames = link.FrameCount;
  {
    TLinkSettingsGuard keep(link);
    link.Timeout = 1;
  }
  EXPECT_EQ(link.Timeout, timeout);
  EXPECT_EQ(link.FrameCount, frames);
}

} // namespace

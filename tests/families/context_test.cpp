#include <gtest/gtest.h>

#include "familyrig.h"
#include "support/recorderservices.h"

namespace {

// A device works through the context of the page that attached it: a refused
// operation's message and counted error go to that context's services, and
// the program's services hear nothing of it.
TEST(FamilyContext, DeviceSpeaksThroughItsPagesServices) {
  TFamilyRig f("i2cn02");
  TRecorderServices own;
  TXHexEdit buffer;
  TFramedPage page;
  page.XHexEdit1 = &buffer;
  page.Context.Services = &own;
  page.AttachDevice(f.Device);
  Te2memoryFrame& frame = page.Panel<Te2memoryFrame>();
  frame.RangeStart = 0;
  frame.RangeEnd = 0x1000; // past the 24C02's 256 bytes
  f.V.Rec.Lines.clear();

  EXPECT_EQ(f.Device->DeviceRead(), trDevError);
  ASSERT_EQ(own.Lines.size(), 1u);
  EXPECT_NE(own.Lines[0].find("Invalid range"), std::string::npos) << own.Lines[0];
  EXPECT_EQ(own.Errors, 1);
  EXPECT_TRUE(f.Lines().empty());

  // Attached to a page without one, it is the program's services again.
  f.Page.AttachDevice(f.Device);
  EXPECT_EQ(f.Device->GetContext().Services, nullptr);
}

} // namespace

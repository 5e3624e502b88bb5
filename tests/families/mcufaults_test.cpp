// The faults every microcontroller part knows, by name through the socket as
// --fault part:NAME arms them: accepted where the value is good, refused with
// the reason where it is not, unknown names refused with the part's list.
#include <gtest/gtest.h>

#include "familyrig.h"

namespace {

class McuFaults : public TFamilyTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(McuFaults, SharedNamesAndTheirErrors) {
  Use(GetParam());
  for (const char* name : {"noanswer", "nostick", "nostick=1A", "osc=8000"}) {
    std::string error;
    EXPECT_TRUE(Socket->AddFault(name, error)) << name << ": " << error;
  }
  std::string error;
  EXPECT_FALSE(Socket->AddFault("osc=0", error));
  EXPECT_EQ(error, "osc=KHZ needs a frequency in kHz");
  error.clear();
  EXPECT_FALSE(Socket->AddFault("no-such-fault", error));
  EXPECT_EQ(error.rfind("the part knows no fault 'no-such-fault' (", 0), 0u) << error;
}

// HC05/HC11, HC908, HC12/S12 and the serial-boot parts.
INSTANTIATE_TEST_SUITE_P(EachKind, McuFaults,
                         ::testing::Values("mc05b6", "908az60", "9s12d604", "necf828A"));

} // namespace

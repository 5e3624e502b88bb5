#include <gtest/gtest.h>

#include "devices/devicepage.h"
#include "devices/devlist.h"
#include "families/familyclasses.h"
#include "families/familyregistry.h"
#include "support/recorderservices.h"

namespace {

// The program's registry, built from the catalogue as at start-up.
class BuiltInRegistry : public ::testing::Test {
protected:
  void SetUp() override { SetDeviceList(List.get()); }
  void TearDown() override { SetDeviceList(nullptr); }

  std::unique_ptr<TDeviceList> List = CreateDeviceList();
  TRecorderServices Rec;
  TServicesScope Scope{Rec};
};

TEST_F(BuiltInRegistry, AttachingAllDevicesFillsTheGroupList) {
  TDevicePage page;
  page.FillDeviceList({oDeviceGroup});
  ASSERT_TRUE(page.SelectDeviceByName("gdevall"));
  EXPECT_EQ(page.GroupList.Count(), static_cast<int>(List->ListByGroup({oAllDev}).size()));
  EXPECT_GT(page.GroupList.Count(), 0);
  EXPECT_EQ(page.GroupList.IndexOf("I2C Protocol"), -1);
  EXPECT_GE(List->IndexOfName("I2C Protocol"), 0);
}

TEST_F(BuiltInRegistry, HidingAGroupHidesItsDevicesUntilShown) {
  const auto i2c = List->ListByGroup({oI2CDev});
  ASSERT_FALSE(i2c.empty());
  ASSERT_TRUE(List->HideDeviceOrGroup(i2c.front()->Name)); // one device first
  ASSERT_TRUE(List->HideDeviceOrGroup("EEPROM I2C"));
  EXPECT_TRUE(List->ListByGroup({oI2CDev}).empty());
  ASSERT_TRUE(List->ShowDeviceOrGroup("EEPROM I2C"));
  EXPECT_EQ(List->ListByGroup({oI2CDev}).size(), i2c.size());
}

// Every catalogue entry that is a device has its family's class: none is
// left to a stand-in.
TEST_F(BuiltInRegistry, EveryCatalogueDeviceHasItsFamily) {
  for (int i = 0; i < List->Count(); ++i) {
    const TDevice& d = *(*List)[i];
    if (d.e2Opr.Contains(oDeviceGroup) || d.DevFilter.Contains(oExit)) continue;
    const std::string code = ClassCode(d);
    EXPECT_NE(FamilyOfClass(code), nullptr) << d.ID << " (" << code << ")";
  }
}

} // namespace

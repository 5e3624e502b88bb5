// The registry functions scripts build device scripts with, and the TDevice
// class as scripts see it.
#include "scriptfixture.h"

#include "families/i2c.h"
#include "sim/i2ceeprom.h"

#include <algorithm>

namespace {

using TRegistry = TScriptFixture;

TDevice* Named(TDeviceList& list, const std::string& name) {
  const int i = list.IndexOfName(name);
  return i >= 0 ? list[i] : nullptr;
}

TEST_F(TRegistry, ADeviceDerivedFromA24C02IsAnI2CDeviceInItsGroupAndInAllDevices) {
  ASSERT_TRUE(Run("begin\n  AddDeviceGroup('My Group', 'first');\n"
                  "  AddDeviceGroup('My Group', 'second');\n"
                  "  AddDevice('My24C02', 'a copy', 'My Group', '24C02');\n"
                  "  AddDevice('MyCustom', 'fresh', 'EEPROM I2C', '');\nend."))
      << ErrorLine();
  TDeviceList& list = *Rig.List;
  TDevice* group = Named(list, "My Group");
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->Descr, "second");
  EXPECT_EQ(group->DevClass, "gdev");
  EXPECT_TRUE(group->e2Opr.Contains(oDeviceGroup));
  EXPECT_EQ(group->GroupFilter.Count(), 1);
  TDevice* mine = Named(list, "My24C02");
  ASSERT_NE(mine, nullptr);
  EXPECT_NE(dynamic_cast<TI2C*>(mine), nullptr);
  EXPECT_EQ(mine->ID.rfind("i2cn02_", 0), 0u) << mine->ID;
  EXPECT_EQ(mine->InheritedDevName, "24C02");
  EXPECT_EQ(mine->Descr, "a copy");
  EXPECT_EQ(mine->DevFilter, group->GroupFilter + TDevGroup{static_cast<int>(oAllDev)});
  TDevice* custom = Named(list, "MyCustom");
  ASSERT_NE(custom, nullptr);
  EXPECT_EQ(custom->ID.rfind("cdev_", 0), 0u);
  EXPECT_TRUE(custom->DevFilter.Contains(oI2CDev));
  // Both are listed by their group and in "All Devices".
  auto inGroup = list.ListByGroup(group->GroupFilter);
  EXPECT_NE(std::find(inGroup.begin(), inGroup.end(), mine), inGroup.end());
  auto all = list.ListByGroup({static_cast<int>(oAllDev)});
  EXPECT_NE(std::find(all.begin(), all.end(), custom), all.end());
}

TEST_F(TRegistry, AddingADeviceAgainKeepsTheObjectAndItsActionsWithANewID) {
  const std::string src = "procedure Act; begin end;\nbegin\n"
                          "  AddDevice('Again', 'one', 'EEPROM I2C', '24C02');\n"
                          "  AddAction('Do it', 'Act', 'Again');\nend.";
  ASSERT_TRUE(Run(src)) << ErrorLine();
  TDevice* first = Named(*Rig.List, "Again");
  ASSERT_NE(first, nullptr);
  const std::string id = first->ID;
  const int count = Rig.List->Count();
  ASSERT_TRUE(Run("begin AddDevice('Again', 'two', 'EEPROM I2C', '24C02'); end.")) << ErrorLine();
  EXPECT_EQ(Rig.List->Count(), count);
  EXPECT_EQ(Named(*Rig.List, "Again"), first);
  EXPECT_NE(first->ID, id);
  EXPECT_EQ(first->Descr, "two");
  EXPECT_EQ(first->DevActionList->Count(), 1);
}

// Each error text, raised as the script's run-time error.
TEST_F(TRegistry, EachRegistryErrorNamesWhatWasWrong) {
  const std::pair<const char*, const char*> cases[] = {
      {"HideDeviceOrGroup('Nope')", "Nope Device or group not found"},
      {"ShowDeviceOrGroup('Nope')", "Nope Device or group not found"},
      {"AddDeviceGroup('', 'x')", "Unnamed group"},
      {"AddDevice('', 'x', 'EEPROM I2C', '')", "Unnamed device"},
      {"AddDevice('D', 'x', 'No Group', '')", "No Group Invalid device group"},
      {"AddDevice('D', 'x', 'EEPROM I2C', '99X99')", "99X99 Inherited device not found"},
      {"AddAction('', 'P', '24C02')", "Unnamed action"},
      {"AddAction('C', 'P', 'Nothing')", "Nothing Device not found"},
      {"AddAction('C', 'Missing', '24C02')", "Missing Invalid procedure or function"},
      {"AddOpenFileAction('', '24C02', 'x.hex')", "Unnamed action"},
      {"AddOpenFileAction('C', 'Nothing', 'x.hex')", "Nothing Device not found"},
      {"AddOpenFileAction('C', '24C02', 'missing.hex')", "missing.hex File not found"},
  };
  for (const auto& [call, text] : cases) {
    SCOPED_TRACE(call);
    EXPECT_FALSE(Run(std::string("procedure P; begin end;\nbegin\n  ") + call + ";\nend."));
    EXPECT_EQ(ErrorLine().rfind(std::string("t.ksc: ") + text + " at ", 0), 0u) << ErrorLine();
  }
}

TEST_F(TRegistry, CustomGroupsRunOutAfter192) {
  EXPECT_FALSE(Run("var i: integer;\nbegin\n  for i := 1 to 193 do\n"
                   "    AddDeviceGroup('G' + IntToStr(i), '');\nend."));
  EXPECT_EQ(ErrorLine().rfind("t.ksc: Custom device groups can be up to 192 at ", 0), 0u)
      << ErrorLine();
  EXPECT_NE(Named(*Rig.List, "G192"), nullptr);
  EXPECT_EQ(Named(*Rig.List, "G193"), nullptr);
}

TEST_F(TRegistry, HidingAGroupHidesItsDevicesAndShowingBringsThemBack) {
  ASSERT_TRUE(Run("begin\n  AddDeviceGroup('HG', '');\n  AddDevice('H1', '', 'HG', '24C02');\n"
                  "  HideDeviceOrGroup('HG');\nend."));
  TDevice* h1 = Named(*Rig.List, "H1");
  EXPECT_TRUE(h1->DevFilter.Contains(oHide));
  ASSERT_TRUE(Run("begin ShowDeviceOrGroup('HG'); end."));
  EXPECT_FALSE(h1->DevFilter.Contains(oHide));
}

TEST_F(TRegistry, DevicePropertiesWriteTheEntryAndGetDevInfoSeesThem) {
  ASSERT_TRUE(Run("var d: TDevice; info: TDevInfo;\nbegin\n"
                  "  if GetDevice('nothing', d) then AddMsg('found nothing?');\n"
                  "  if not GetDevice('24C02', d) then exit;\n"
                  "  d.e2cap := 4096;\n  d.Descr := 'changed';\n"
                  "  d.DevFilter := [oI2CDev];\n"
                  "  info := d.GetDevInfo;\n"
                  "  AddMsg(IntToStr(info.e2cap) + ' ' + info.Descr + ' ' + info.ID);\n"
                  "  if oAllDev in info.DevFilter then AddMsg('still in all');\n"
                  "  info.XFreq := 4000;\n  d.SetDevInfo(info);\n"
                  "  AddMsg(IntToStr(d.DevActionList.Count));\n"
                  "end."))
      << ErrorLine();
  EXPECT_EQ(ScriptLines(), (std::vector<std::string>{"4096 changed i2cn02", "0"}));
  TDevice* d = Named(*Rig.List, "24C02");
  EXPECT_EQ(d->XFreq, 4000u);
  auto all = Rig.List->ListByGroup({static_cast<int>(oAllDev)});
  EXPECT_EQ(std::find(all.begin(), all.end(), d), all.end());
}

TEST_F(TRegistry, ADeviceOperationRunsTheFamilysReadThroughItsPage) {
  Rig.Part<TI2CEeprom>()->Memory.assign(256, 0x3C);
  ASSERT_TRUE(Run("var d: TDevice;\nbegin\n  GetDevice('24C02', d);\n"
                  "  if d.DeviceRead = trSuccess then AddMsg('read');\nend."))
      << ErrorLine();
  EXPECT_EQ(ScriptLines(),
            (std::vector<std::string>{"Reading: Success  Device: 24C02 Range: 0 - FF", "read"}));
  EXPECT_EQ(Rig.Buffer.GetByte(200), 0x3C);
}

TEST_F(TRegistry, ADeviceOperationWithoutAPageIsAClearError) {
  EXPECT_FALSE(Run("var d: TDevice;\nbegin\n  GetDevice('24C04', d);\n  d.DeviceRead;\nend."));
  EXPECT_EQ(ErrorLine().rfind("t.ksc: 24C04: no programmer page is attached to the device at ", 0),
            0u)
      << ErrorLine();
}

} // namespace

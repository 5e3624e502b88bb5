// What a family must bring with it, checked over every registered family, so
// that a forgotten piece fails here with its name instead of the family
// silently dropping out of the harness: a virtual part for each class that
// has a panel, a protocol module with an image, and that module listing the
// command groups the part's firmware answers.
#include <gtest/gtest.h>

#include <bitset>
#include <memory>
#include <set>
#include <string>

#include "devices/socketpart.h"
#include "devices/devlist.h"
#include "families/familyclasses.h"
#include "families/familyregistry.h"
#include "link/fwheader.h"
#include "link/fwimages.h"
#include "sim/simclock.h"
#include "sim/virtualmodule.h"
#include "sim/virtualsocket.h"

namespace {

// The command groups a module's image says it answers.
std::bitset<256> ModuleGroups(TModule module) {
  std::bitset<256> groups;
  const std::vector<std::uint8_t> image = DecodeImage(ModuleImage(module));
  const std::size_t body = ProtocolModuleOffset + ImageHeaderSize;
  if (image.size() <= body) return groups;
  for (std::size_t i = 0; i < image[body] && body + 1 + i < image.size(); ++i)
    groups.set(image[body + 1 + i]);
  return groups;
}

class FamilyManifest : public ::testing::Test {
protected:
  std::unique_ptr<TDeviceList> List = CreateDeviceList();
  TVirtualModule Module{std::make_shared<TSimClock>()};
  TVirtualSocket Socket{Module};
};

TEST_F(FamilyManifest, ClassCodesAreUniqueAndEveryFamilyHasAClass) {
  std::set<std::string> codes;
  for (const TFamilyRegistration& family : Families()) {
    EXPECT_FALSE(family.Classes.empty()) << family.Name << " registers no class";
    for (const TFamilyClass& c : family.Classes) {
      EXPECT_TRUE(codes.insert(c.ClassCode).second)
          << "class code " << c.ClassCode << " of " << family.Name << " is registered twice";
      EXPECT_TRUE(c.Factory) << family.Name << ": class " << c.ClassCode << " has no factory";
    }
  }
}

TEST_F(FamilyManifest, EveryClassWithAPanelHasAVirtualPartAModuleAndItsGroups) {
  std::set<std::string> checked;
  for (int i = 0; i < List->Count(); ++i) {
    const TDevice& d = *(*List)[i];
    const std::string code = ClassCode(d);
    const TFamilyRegistration* family = FamilyOfClass(code);
    if (!family || family->PanelKind.empty() || !checked.insert(code).second) continue;
    SCOPED_TRACE(family->Name + ", class " + code + " (" + d.Name + ")");
    ASSERT_TRUE(HasSocketPart(code))
        << "the family brings a panel but the virtual module has no part for class " << code
        << ": register one with RegisterSocketPart, or the harness never runs it";
    ASSERT_NE(d.Module, tmNone) << "the class sets no protocol module";
    ASSERT_GT(ModuleImage(d.Module).Size, 0u)
        << ModuleName(d.Module) << " has no image: give it its line in link/modules.def";
    std::string error;
    ASSERT_TRUE(Socket.Insert(SocketPartOf(d), error)) << error;
    const std::bitset<256> listed = ModuleGroups(d.Module);
    for (const auto& [group, handler] : Socket.Current().Groups)
      EXPECT_TRUE(listed.test(group))
          << "the part answers command group " << static_cast<int>(group) << " but "
          << ModuleName(d.Module) << " does not list it in link/modules.def";
  }
  EXPECT_FALSE(checked.empty());
}

TEST_F(FamilyManifest, EveryRowAFamilyBringsMakesADeviceOfThatFamily) {
  for (const TFamilyRegistration& family : Families())
    for (const TDevInfo& row : family.Rows) {
      SCOPED_TRACE(family.Name + ": row " + row.ID);
      EXPECT_EQ(FamilyOfClass(ClassCode(row)), &family) << "the row's class is another family's";
      EXPECT_NE(List->FindByID(row.ID), nullptr) << "the registry did not take the row";
    }
}

} // namespace

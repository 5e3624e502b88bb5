// The script page's completion list: built from a host's declarations,
// offered for the token being typed.
#include <gtest/gtest.h>

#include "scripting/completionlist.h"
#include "scripting/engine/library.h"
#include "scripting/fastscript.h"

namespace {

using kv::script::TCompletionItem;
using kv::script::TCompletionList;
using kv::script::TScriptLibrary;
using kv::script::TValue;

void Nothing(kv::script::THostCall&) {}

// One declaration of each kind a completion list shows.
TCompletionList SampleList() {
  static TScriptLibrary lib;
  static bool declared = false;
  if (!declared) {
    declared = true;
    lib.AddConstant("MB_OK", "integer", TValue::Int(0));
    lib.AddType("TNotifyEvent", "procedure(Sender: TObject) of object");
    lib.AddFunction("function ReadDevice: boolean", Nothing);
    lib.AddFunction("procedure AddMsg( Text: string )", Nothing);
    lib.AddClass("TObject", "");
    auto& device = lib.AddClass("TDevice", "TObject");
    device.AddConstructor("constructor Create", Nothing);
    device.AddProperty("Name", "string", Nothing, Nothing);
    device.AddProperty("OnSelectDevice", "TNotifyEvent", Nothing, Nothing);
    device.AddIndexedProperty("Bytes", "integer", "byte", Nothing, Nothing, false);
    lib.AddVariable("Application", "TObject");
  }
  TCompletionList list;
  list.Build(lib);
  return list;
}

TEST(CompletionList, EachKindOfDeclarationHasItsTextAndTag) {
  const std::vector<TCompletionItem> expected = {
      {"const MB_OK: integer = 0", 0},
      {"ReadDevice: boolean", 5},
      {"AddMsg( Text: string )", 6},
      {"type TObject = class()", 0},
      {"type TDevice = class(TObject)", 0},
      {"Name: string (TDevice) ", 2},
      {"OnSelectDevice (TDevice) ", 3},
      {"property Bytes[integer]: byte (TDevice) ", 0},
      {"Create (TDevice) ", 4},
      {"Application: TObject", 1},
  };
  const TCompletionList list = SampleList();
  EXPECT_EQ(list.Items(), expected);
  EXPECT_EQ(list.ParamHints(),
            (std::vector<std::string>{"ReadDevice: boolean", "AddMsg( Text: string )"}));
  EXPECT_EQ(list.HintFor("addmsg"), "AddMsg( Text: string )");
  EXPECT_EQ(list.HintFor("Name"), "");
}

TEST(CompletionList, OffersItemsMatchingTheLastPartOfTheToken) {
  const TCompletionList list = SampleList();
  auto texts = [&](const std::string& token) {
    std::vector<std::string> out;
    for (const auto& item : list.Offer(token))
      out.push_back(item.Text + "|" + std::to_string(item.Tag));
    return out;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(texts("READ"), V{"function ReadDevice: boolean|5"});
  // Any case; the part after the last dot is what is being completed.
  EXPECT_EQ(texts("Dev.na"), V{"property Name: string (TDevice) |2"});
  EXPECT_EQ(texts("x.OnS"), V{"event OnSelectDevice (TDevice) |3"});
  EXPECT_EQ(texts("addm"), V{"procedure AddMsg( Text: string )|6"});
  // A constant or class is also found by its name, not only by "const"/"type".
  EXPECT_EQ(texts("MB_"), V{"const MB_OK: integer = 0|0"});
  EXPECT_EQ(texts("TDev"), V{"type TDevice = class(TObject)|0"});
  EXPECT_EQ(texts("appl"), V{"var Application: TObject|1"});
  EXPECT_TRUE(texts("Zzz").empty());
  // Nothing typed, or just a dot: everything, in list order.
  EXPECT_EQ(list.Offer("").size(), list.Items().size());
  EXPECT_EQ(list.Offer("Device.").size(), list.Items().size());
}

TEST(CompletionList, TheChosenItemInsertsItsName) {
  const std::pair<const char*, const char*> cases[] = {
      {"function AddDevice( DeviceName: string ): boolean", "AddDevice"},
      {"const MB_OK: integer = 0", "MB_OK"},
      {"type TDevice = class(TObject)", "TDevice"},
      {"property Name: string (TDevice) ", "Name"},
      {"property Bytes[integer]: byte (TDevice) ", "Bytes"},
      {"procedure >>>>>>>>Odd", "Odd"},
      {"var Application: TObject", "Application"},
  };
  for (const auto& [offered, name] : cases)
    EXPECT_EQ(TCompletionList::NameOf(offered), name) << offered;
}

TEST(CompletionList, TheFourDialectHostOffersAddDeviceForADDD) {
  TCompletionList list;
  list.Build(kv::script::FastScript().Engine().Library());
  bool found = false;
  for (const auto& item : list.Offer("ADDD")) {
    EXPECT_EQ(item.Text.rfind("function AddDevice", 0), 0u) << item.Text;
    if (item.Text.rfind("function AddDevice( DeviceName, Description, GroupName, "
                        "InheritedDeviceName: string ): boolean",
                        0) == 0) {
      found = true;
      EXPECT_EQ(item.Tag, 5);
    }
  }
  EXPECT_TRUE(found);
}

} // namespace

// A device script's device in the GUI: in the group list, on a page, with its
// action in "&Actions" running the script's procedure on the page's buffer.
#include "pagefixture.h"

#include <QAction>
#include <QMenu>

#include "editor/ui/xhexeditview.h"
#include "scripting/devscriptimport.h"
#include "scripting/passcript.h"

namespace {
QAction* ActionCaptioned(QMenu* menu, const QString& caption) {
  for (QAction* a : menu->actions())
    if (a->text() == caption) return a;
  return nullptr;
}
} // namespace

TEST_F(TProgrammerPageTest, ADeviceScriptsActionRunsFromTheActionsMenu) {
  kv::script::InstallActionRunner();
  kv::script::TDevScriptImport import(kv::script::PasScript(), kv::script::ScriptApi());
  ASSERT_TRUE(import.Prepare(std::string(KV_TEST_DATA) + "/../../packaging/DeviceScripts"));
  ASSERT_TRUE(import.ImportAll());

  THepPage* page = PageWith("Lab24C02");
  ASSERT_NE(page, nullptr);
  TXHexEdit& buffer = page->HexView()->Buffer();
  buffer.Data()[0] = 0x34;
  buffer.Data()[1] = 0x12;

  QMenu* menu = Form->FindMenu("&Actions");
  ASSERT_NE(menu, nullptr);
  QAction* show = ActionCaptioned(menu, "Show first word");
  ASSERT_NE(show, nullptr) << "the device's action is in the menu while it is attached";
  show->trigger();
  Pump();
  EXPECT_TRUE(Lines().contains("Lab24C02: first word 1234h")) << Lines().join("\n").toStdString();

  // Another device takes its actions with it.
  ChooseInGroupList(page, "24C02");
  Pump();
  EXPECT_EQ(ActionCaptioned(menu, "Show first word"), nullptr);
}

#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include "gui/guisession.h"
#include "gui/virtualmenu.h"
#include "shell/ui/actionicons.h"
#include "shelluifixture.h"

namespace {

// Whether the icon draws anything at menu size: a null icon, or an SVG the
// icon engine cannot read, leaves the pixmap empty.
bool Draws(const QIcon& icon) {
  if (icon.isNull()) return false;
  const QImage image = icon.pixmap(16, 16).toImage();
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) > 0) return true;
  return false;
}

void CollectMenu(QMenu* menu, const QString& path, std::vector<std::pair<QString, QAction*>>& out) {
  for (QAction* action : menu->actions()) {
    if (action->isSeparator()) continue;
    const QString here = path + " > " + action->text();
    out.emplace_back(here, action);
    if (action->menu()) CollectMenu(action->menu(), here, out);
  }
}

TEST_F(TMainFormTest, EveryCommandOfTheMenusAndToolBarsHasAnIcon) {
  TServicesScope scope(*Form);
  Form->AnswerQuestion = [](const std::string&, const std::string&, bool) { return TAnswer::No; };
  TGuiSession session(true);
  AddVirtualModuleMenu(*Form, session);
  Form->RecentFiles().Add("/tmp/image.hex");

  std::vector<std::pair<QString, QAction*>> items;
  for (QAction* top : Form->menuBar()->actions())
    if (top->menu()) CollectMenu(top->menu(), top->text(), items);
  ASSERT_GT(items.size(), 80u);
  for (const auto& [path, action] : items) {
    SCOPED_TRACE(path.toStdString());
    EXPECT_TRUE(Draws(action->icon()));
    // A menu shows an on/off command's check mark where it would draw the icon.
    EXPECT_EQ(action->isIconVisibleInMenu(), !action->isCheckable());
  }

  for (auto* bar : Form->findChildren<QToolBar*>()) {
    SCOPED_TRACE(bar->windowTitle().toStdString());
    EXPECT_NE(bar->toolButtonStyle(), Qt::ToolButtonTextOnly);
    for (auto* button : bar->findChildren<QToolButton*>()) {
      if (button->objectName() == "qt_toolbar_ext_button") continue;
      EXPECT_TRUE(Draws(button->icon())) << button->text().toStdString();
      // The hint stays the tool tip of an icon-only button.
      if (button->defaultAction()) {
        EXPECT_EQ(button->toolTip(), button->defaultAction()->toolTip());
      }
    }
  }
  EXPECT_EQ(Form->QtAction("UndoAction")->toolTip(), "Undo the last change");
  // The program's own icon for its windows.
  EXPECT_TRUE(Draws(NamedIcon("kvprog")));

  // Menus with icons beside check marks, for review.
  for (const char* caption : {"E&dit", "&Format", "&Virtual Module"}) {
    QMenu* menu = Form->FindMenu(caption);
    ASSERT_NE(menu, nullptr);
    menu->popup(Form->mapToGlobal(QPoint(40, 20)));
    Screenshot(menu, "menu_" + QString(caption).remove('&').toStdString());
    menu->hide();
  }

  // A sheet of every shared action's icon, for review.
  const auto& all = Form->Actions().All();
  const int columns = 12, cell = 40;
  QImage sheet(columns * cell, int((all.size() + columns - 1) / columns) * cell,
               QImage::Format_ARGB32);
  sheet.fill(Qt::white);
  QPainter painter(&sheet);
  for (std::size_t i = 0; i < all.size(); ++i)
    Form->QtAction(all[i]->Name)
        ->icon()
        .paint(&painter, QRect(int(i % columns) * cell + 4, int(i / columns) * cell + 4, 32, 32));
  painter.end();
  QDir().mkpath(QStringLiteral(KV_SCREENS_DIR));
  sheet.save(QStringLiteral(KV_SCREENS_DIR "/icons_all.png"));
}

} // namespace

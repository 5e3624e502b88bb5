#include <QTabWidget>
#include <set>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

#include "gui/guisession.h"
#include "gui/pages.h"
#include "shell/ui/txtform.h"
#include "shelluifixture.h"
#include "tools/ui/scopepage.h"

namespace {

// kvprog's window with its real page kinds over the virtual module.
class WindowLayout : public TMainFormTest {
protected:
  void SetUp() override {
    TMainFormTest::SetUp();
    Scope = std::make_unique<TServicesScope>(*Form);
    Form->AnswerQuestion = [](const std::string&, const std::string&, bool) { return TAnswer::No; };
    Session = std::make_unique<TGuiSession>(true);
    RegisterPages(*Form);
  }
  void TearDown() override {
    while (Form->GetActivePage())
      Form->DestroyPage(Form->GetActivePage());
    Session.reset();
    Scope.reset();
    TMainFormTest::TearDown();
  }
  bool Enabled(const std::string& name) const { return Form->QtAction(name)->isEnabled(); }

  std::unique_ptr<TServicesScope> Scope;
  std::unique_ptr<TGuiSession> Session;
};

const std::vector<std::string> FormatCommands = {
    "BoldAction",    "ItalicAction",    "UnderlineAction",  "StrikeoutAction",
    "BulletsAction", "AlignLeftAction", "AlignRightAction", "AlignCenterAction"};
const std::vector<std::string> ViewCommands = {"ZoomInAction", "ZoomOutAction", "ActualViewAction",
                                               "FitInWindowAction"};
// Run, Stop and the language commands: the script page's only.
const std::vector<std::string> ScriptCommands = {
    "ScriptRunAction",    "ScriptStopAction", "RemObjectsPascaScriptAction",
    "PascalScriptAction", "JScriptAction",    "CScriptAction",
    "BasicScriptAction"};
const std::vector<std::string> ScopeModes = {"ScopeSelectModeAction", "ScopeZoomWinModeAction",
                                             "ScopeMeasureModeAction"};

TEST_F(WindowLayout, OnlyTheCommandsOfTheActivePageKindAreEnabled) {
  struct {
    TPageKind Kind;
    bool Format, View, Modes, FindBar, Script;
  } cases[] = {
      {TPageKind::Programmer, false, false, false, true, false},
      {TPageKind::Text, true, false, false, false, false},
      {TPageKind::Image, false, true, false, false, false},
      {TPageKind::Scope, false, true, true, false, false},
      {TPageKind::Script, false, false, false, false, true},
  };
  auto expectGroup = [&](const std::vector<std::string>& names, bool on) {
    for (const auto& name : names)
      EXPECT_EQ(Enabled(name), on) << name;
  };
  {
    SCOPED_TRACE("no page");
    expectGroup(FormatCommands, false);
    expectGroup(ViewCommands, false);
    expectGroup(ScopeModes, false);
    expectGroup(ScriptCommands, false);
  }
  std::vector<TBasePage*> pages;
  for (const auto& c : cases) {
    TBasePage* page = Form->NewPage(c.Kind);
    ASSERT_NE(page, nullptr) << PageKindName(c.Kind);
    pages.push_back(page);
  }
  // Round the tabs twice: each switch unbinds the previous kind's commands.
  for (int round = 0; round < 2; ++round) {
    for (std::size_t i = 0; i < pages.size(); ++i) {
      const auto& c = cases[i];
      SCOPED_TRACE(PageKindName(c.Kind));
      Form->PageControl()->setCurrentWidget(pages[i]);
      expectGroup(FormatCommands, c.Format);
      // Left-aligned text checks Align Left on the text page only.
      EXPECT_EQ(Form->QtAction("AlignLeftAction")->isChecked(), c.Format);
      expectGroup(ViewCommands, c.View);
      expectGroup(ScopeModes, c.Modes);
      EXPECT_EQ(Enabled("FindBarAction"), c.FindBar);
      expectGroup(ScriptCommands, c.Script);
      // Only a script page shows its language as checked.
      EXPECT_EQ(Form->QtAction("RemObjectsPascaScriptAction")->isChecked(), c.Script);
      if (round == 0) Screenshot(Form.get(), std::string("layout_") + PageKindName(c.Kind));
    }
  }
  // Closing the last page leaves them all disabled.
  while (Form->GetActivePage())
    Form->ClosePage();
  expectGroup(FormatCommands, false);
  expectGroup(ScopeModes, false);
  expectGroup(ScriptCommands, false);
}

TEST_F(WindowLayout, FormatCommandsWorkOnTheTextPageAndShowTheCaretsFormat) {
  auto* page = static_cast<TTextPage*>(Form->NewPage(TPageKind::Text));
  ASSERT_NE(page, nullptr);
  QTextEdit* edit = page->Editor();
  Form->QtAction("BoldAction")->trigger();
  edit->insertPlainText("bold");
  EXPECT_EQ(edit->currentCharFormat().fontWeight(), QFont::Bold);
  Form->QtAction("AlignCenterAction")->trigger();
  EXPECT_EQ(edit->alignment(), Qt::AlignHCenter);
  EXPECT_TRUE(Form->QtAction("AlignCenterAction")->isChecked());

  // Moving into plain text clears the Bold check.
  Form->QtAction("BoldAction")->trigger();
  edit->insertPlainText(" plain");
  QTextCursor cursor = edit->textCursor();
  cursor.setPosition(2);
  edit->setTextCursor(cursor);
  EXPECT_TRUE(Form->QtAction("BoldAction")->isChecked());
  cursor.movePosition(QTextCursor::End);
  edit->setTextCursor(cursor);
  EXPECT_FALSE(Form->QtAction("BoldAction")->isChecked());
}

TEST_F(WindowLayout, FirstStartSizeHoldsEveryToolBarRow) {
  struct {
    QRect Screen;
  } cases[] = {{QRect(0, 0, 1024, 740)}, {QRect(0, 0, 1280, 770)}, {QRect(0, 0, 1920, 1050)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Screen.width());
    const QSize size = Form->FirstStartSize(c.Screen);
    EXPECT_LE(size.width(), c.Screen.width());
    EXPECT_LE(size.height(), c.Screen.height());
    EXPECT_GE(size.width(), c.Screen.width() * 8 / 10);
    Form->ApplyFirstStartLayout(c.Screen);
    EXPECT_EQ(Form->size(), size);
    QApplication::processEvents();
    for (auto* bar : Form->findChildren<QToolBar*>()) {
      SCOPED_TRACE(bar->windowTitle().toStdString());
      // The overflow button shows only when a bar is cut short.
      for (auto* button : bar->findChildren<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        EXPECT_FALSE(button->isVisible());
    }
  }
  Form->NewPage(TPageKind::Programmer);
  QApplication::processEvents();
  Screenshot(Form.get(), "layout_first_start");
}

// At 1024x768 every page kind shows its commands with none folded away: the
// bars of one page kind come and go with it and share one place.
TEST_F(WindowLayout, EveryPageKindFitsAt1024x768) {
  const QRect screen(0, 0, 1024, 740);
  Form->ApplyFirstStartLayout(screen);
  EXPECT_LE(Form->frameGeometry().width(), 1024) << Form->FirstStartSize(screen).width();
  const std::pair<TPageKind, const char*> kinds[] = {{TPageKind::Programmer, "programmer"},
                                                     {TPageKind::Text, "text"},
                                                     {TPageKind::Image, "image"},
                                                     {TPageKind::Scope, "scope"},
                                                     {TPageKind::Script, "script"}};
  for (const auto& [kind, name] : kinds) {
    SCOPED_TRACE(name);
    ASSERT_NE(Form->NewPage(kind), nullptr);
    QApplication::processEvents();
    int rows = 0;
    std::set<int> tops;
    for (auto* bar : Form->findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly)) {
      SCOPED_TRACE(bar->windowTitle().toStdString());
      if (!bar->isVisible()) continue;
      tops.insert(bar->y());

      for (auto* button : bar->findChildren<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        EXPECT_FALSE(button->isVisible());
    }
    rows = static_cast<int>(tops.size());
    EXPECT_LE(rows, 2);
    // The Format bar belongs to the text page only.
    EXPECT_EQ(Form->FindToolBar("Format")->isVisible(), kind == TPageKind::Text);
    EXPECT_EQ(Form->FindToolBar("Script")->isVisible(), kind == TPageKind::Script);
    for (const char* command : {"OpenAction", "SaveAction"}) {
      QWidget* button = Form->FindToolBar("File")->widgetForAction(Form->QtAction(command));
      ASSERT_NE(button, nullptr) << command;
      EXPECT_TRUE(button->isVisible()) << command;
    }
    Screenshot(Form.get(), std::string("layout_1024_") + name);
  }
}

// At 1024 pixels Run and Stop sit in the main row beside Open and Save: a
// page-kind bar takes room only beside the bars its page shows with it, so
// the wide Format bar no longer pushes the others onto a row of their own.
TEST_F(WindowLayout, RunAndStopShareTheMainRowAt1024) {
  Form->ApplyFirstStartLayout(QRect(0, 0, 1024, 740));
  ASSERT_NE(Form->NewPage(TPageKind::Script), nullptr);
  QApplication::processEvents();
  QToolBar* file = Form->FindToolBar("File");
  QToolBar* script = Form->FindToolBar("Script");
  ASSERT_TRUE(script->isVisible());
  EXPECT_EQ(script->y(), file->y()) << "one row of tool bars";
  const std::pair<QToolBar*, const char*> commands[] = {{file, "OpenAction"},
                                                        {file, "SaveAction"},
                                                        {script, "ScriptRunAction"},
                                                        {script, "ScriptStopAction"}};
  for (const auto& [bar, command] : commands) {
    QWidget* button = bar->widgetForAction(Form->QtAction(command));
    ASSERT_NE(button, nullptr) << command;
    EXPECT_TRUE(button->isVisible()) << command << " is folded into the overflow menu";
    EXPECT_LE(button->mapTo(Form.get(), QPoint(button->width(), 0)).x(), Form->width()) << command;
  }
  for (auto* bar : Form->findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly))
    for (auto* button : bar->findChildren<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
      EXPECT_FALSE(button->isVisible()) << bar->windowTitle().toStdString();
  Screenshot(Form.get(), "layout_1024_run_stop");
}

// A layout the user arranged and the program stored comes back as it was:
// the first-start rows are only the start before any stored layout.
TEST_F(WindowLayout, AStoredToolBarLayoutIsKept) {
  Form->ApplyFirstStartLayout(QRect(0, 0, 1024, 740));
  QToolBar* script = Form->FindToolBar("Script");
  QToolBar* misc = Form->FindToolBar("Miscellaneous");
  ASSERT_FALSE(Form->toolBarBreak(script));
  // The user drags Run and Stop onto a row of their own and Miscellaneous
  // below them.
  Form->insertToolBarBreak(script);
  Form->removeToolBar(misc);
  Form->addToolBar(Qt::TopToolBarArea, misc);
  Form->insertToolBarBreak(misc);
  misc->show();
  const QByteArray state = Form->saveState();

  TMainForm next; // starts with the first-start rows, then takes the stored ones
  next.ApplyFirstStartLayout(QRect(0, 0, 1024, 740));
  ASSERT_TRUE(next.restoreState(state));
  EXPECT_TRUE(next.toolBarBreak(next.FindToolBar("Script")));
  EXPECT_TRUE(next.toolBarBreak(next.FindToolBar("Miscellaneous")));
  EXPECT_EQ(next.toolBarArea(next.FindToolBar("Miscellaneous")), Qt::TopToolBarArea);
}

} // namespace

#include <QFileInfo>
#include <QTemporaryDir>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "devices/connection.h"
#include "families/hc05bconframe.h"
#include "families/ui/hc05bconframeview.h"
#include "gui/guisession.h"
#include "gui/pages.h"
#include "gui/toolwindows.h"
#include "gui/virtualmenu.h"
#include "link/usbinterface.h"
#include "shelluifixture.h"
#include "sim/pinmodel.h"
#include "sim/virtualmodule.h"
#include "tools/ui/hwtestform.h"
#include "tools/ui/placecursordlg.h"
#include "tools/ui/pulsegenform.h"
#include "tools/ui/scopedisplay.h"
#include "tools/ui/scopepage.h"
#include "tools/ui/selftestform.h"
#include "tools/ui/voltmeterform.h"

namespace {

// kvprog's window with its page kinds and tool windows, over the virtual
// module as kvprog --virtual finds it at start.
class ToolsMenu : public TMainFormTest {
protected:
  void SetUp() override {
    TMainFormTest::SetUp();
    Scope = std::make_unique<TServicesScope>(*Form);
    Form->AnswerQuestion = [](const std::string&, const std::string&, bool) { return TAnswer::No; };
    Session = std::make_unique<TGuiSession>(true);
    RegisterPages(*Form);
    Tools = std::make_unique<TToolWindows>(*Form);
    ScopeMode() = TScopeMode::Select;
  }
  void TearDown() override {
    Tools.reset();
    // The pages go before the link they may use.
    while (Form->GetActivePage())
      Form->DestroyPage(Form->GetActivePage());
    Session.reset();
    Scope.reset();
    TMainFormTest::TearDown();
  }

  // Runs `look` on the next modal window once it is open; `look` closes it.
  static void OnModal(std::function<void(QWidget*)> look) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    auto ticks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, look, ticks] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal && ++*ticks < 500) return;
      timer->stop();
      timer->deleteLater();
      if (modal) look(modal);
    });
    timer->start();
  }
  // The shared action as a user reaches it: its item in the named menu or
  // one of its submenus.
  QAction* MenuItem(const QString& menu, const char* action) {
    QAction* a = Form->QtAction(action);
    std::function<bool(QMenu*)> holds = [&](QMenu* m) {
      for (QAction* item : m->actions())
        if (item == a || (item->menu() && holds(item->menu()))) return true;
      return false;
    };
    QMenu* m = Form->FindMenu(menu);
    return m && a && holds(m) ? a : nullptr;
  }
  bool MenuShown(const QString& caption) {
    QMenu* m = Form->FindMenu(caption);
    return m && m->menuAction()->isVisible();
  }
  TVirtualModule& Module() { return *Session->Module(); }

  std::unique_ptr<TServicesScope> Scope;
  std::unique_ptr<TGuiSession> Session;
  std::unique_ptr<TToolWindows> Tools;
};

QStringList CaptionsOf(const TVoltmeterForm& form) {
  QStringList captions;
  for (const QLabel* label : form.Captions)
    captions << label->text();
  return captions;
}

} // namespace

TEST_F(ToolsMenu, EachToolOpensFromTheToolsMenuAndStopsWhenClosed) {
  ASSERT_TRUE(StartUpSearch());
  struct {
    const char* Action;
    const char* Title;
    const char* Screenshot;
  } const cases[] = {
      {"HardwareTestAction", "Hardware Test", "tools_hardware_test"},
      {"VoltmeterAction", "Voltmeter", "tools_voltmeter"},
      {"PulseGenAction", "Pulse Generator", "tools_pulse_generator"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Action);
    QAction* item = MenuItem("&Tools", c.Action);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    QString title;
    OnModal([&](QWidget* window) {
      title = window->windowTitle();
      Screenshot(window, c.Screenshot);
      // Escape closes a dialog without a close event: it must stop all the same.
      QTest::keyClick(window, Qt::Key_Escape);
    });
    item->trigger();
    EXPECT_EQ(title, c.Title);
  }
  // Nothing keeps driving the module once the windows are closed.
  EXPECT_FALSE(Tools->HardwareTest->Timer.isActive());
  EXPECT_FALSE(Tools->Voltmeter->Timer.isActive());
  EXPECT_EQ(Module().Pins().PulsePin(), -1);
}

TEST_F(ToolsMenu, ToolWindowsKeepTheirSelectionsAndTheVoltmeterItsCaptions) {
  ASSERT_TRUE(StartUpSearch());
  // A started pulse stops when its window goes; the period stays.
  OnModal([&](QWidget* window) {
    auto* form = qobject_cast<TPulseGenForm*>(window);
    ASSERT_NE(form, nullptr);
    form->PeriodEdit->setText("2");
    emit form->PeriodEdit->editingFinished();
    form->Start();
    EXPECT_EQ(Module().Pins().PulsePin(), PinP2);
    form->close();
  });
  Form->QtAction("PulseGenAction")->trigger();
  EXPECT_EQ(Module().Pins().PulsePin(), -1);
  QString period;
  OnModal([&](QWidget* window) {
    period = qobject_cast<TPulseGenForm*>(window)->PeriodEdit->text();
    window->close();
  });
  Form->QtAction("PulseGenAction")->trigger();
  EXPECT_EQ(period, "2.000");

  OnModal([&](QWidget* window) {
    auto* form = qobject_cast<THwTestForm*>(window);
    ASSERT_NE(form, nullptr);
    form->Boxes[0]->setCurrentText("10V");
    form->Tick();
    EXPECT_EQ(Module().Pins().P1Code(), 9);
    window->close();
  });
  Form->QtAction("HardwareTestAction")->trigger();
  EXPECT_EQ(Module().Pins().P1Code(), 0); // released on close
  QString p1;
  OnModal([&](QWidget* window) {
    p1 = qobject_cast<THwTestForm*>(window)->Boxes[0]->currentText();
    window->close();
  });
  Form->QtAction("HardwareTestAction")->trigger();
  EXPECT_EQ(p1, "10V");

  // The menu's voltmeter shows P1..P9 with the supply off, whatever a device
  // page showed before.
  Tools->Voltmeter->SetCaptions(
      {"IRQ", "TxD", "RxD", "TCAP1", "Vss", "PD3", "RESET", "PD4", "Vdd"});
  QStringList captions;
  bool powered = true;
  OnModal([&](QWidget* window) {
    auto* form = qobject_cast<TVoltmeterForm*>(window);
    captions = CaptionsOf(*form);
    powered = form->PowerCheck->isChecked();
    form->PowerCheck->setChecked(true);
    window->close();
  });
  Form->QtAction("VoltmeterAction")->trigger();
  EXPECT_EQ(captions, (QStringList{"P1", "P2", "P3", "P4", "GND", "P6", "P7", "P8", "P9"}));
  EXPECT_FALSE(powered);
  OnModal([&](QWidget* window) {
    powered = qobject_cast<TVoltmeterForm*>(window)->PowerCheck->isChecked();
    window->close();
  });
  Form->QtAction("VoltmeterAction")->trigger();
  EXPECT_FALSE(powered);
}

TEST_F(ToolsMenu, ConnectionPanelVoltmeterShowsThePanelsPinLabels) {
  ASSERT_TRUE(StartUpSearch());
  THC05BConFrame1 panel;
  THC05BConFrameView view(panel);
  view.show();
  panel.SetPinNames({"IRQ", "TxD", "RxD", "TCAP1", "Vss", "PD3", "RESET", "PD4", "Vdd"});
  Tools->Voltmeter->PowerCheck->setChecked(true);
  QStringList captions;
  bool powered = true;
  QString p9;
  OnModal([&](QWidget* window) {
    auto* form = qobject_cast<TVoltmeterForm*>(window);
    ASSERT_NE(form, nullptr);
    captions = CaptionsOf(*form);
    powered = form->PowerCheck->isChecked();
    form->PowerCheck->setChecked(true);
    form->Tick();
    p9 = form->Values[8]->text();
    Screenshot(window, "tools_voltmeter_from_panel");
    window->close();
  });
  QTest::mouseClick(view.VoltmeterButton(), Qt::LeftButton);
  EXPECT_EQ(captions,
            (QStringList{"IRQ", "TxD", "RxD", "TCAP1", "Vss", "PD3", "RESET", "PD4", "Vdd"}));
  EXPECT_FALSE(powered);
  EXPECT_EQ(p9, "5.00V  ");
  EXPECT_FALSE(Module().Pins().SupplyOn());
}

TEST_F(ToolsMenu, SelfTestFromTheHardwareTestFindsTheModuleItself) {
  // No start-up search: the self-test looks for the module and installs it.
  ASSERT_FALSE(Link().Opened());
  QString report;
  OnModal([&](QWidget* window) {
    auto* hw = qobject_cast<THwTestForm*>(window);
    ASSERT_NE(hw, nullptr);
    // The self-test's prompts: set the jumper as asked, then press a key.
    OnModal([&](QWidget* inner) {
      auto* self = qobject_cast<TSelfTestForm*>(inner);
      ASSERT_EQ(self, Tools->SelfTest.data());
      // The test runs inside the window's loop: the prompts are answered and
      // the window closed from a timer of its own.
      auto* user = new QTimer(self);
      user->setInterval(20);
      auto ticks = std::make_shared<int>(0);
      QObject::connect(user, &QTimer::timeout, self, [&, self, user, ticks] {
        const QString text = self->Memo->toPlainText();
        if (text.endsWith("Tests passed successfully") || text.endsWith(" Tests failed ") ||
            ++*ticks > 1000) {
          user->deleteLater();
          report = text;
          Screenshot(self, "tools_selftest");
          self->close();
          return;
        }
        if (text.endsWith("Close J1 and press a key to continue"))
          Module().Pins().SetJumperJ1(true);
        else if (text.endsWith("Open J1 and press a key to continue"))
          Module().Pins().SetJumperJ1(false);
        else
          return;
        QTest::keyClick(self->Memo, Qt::Key_Space);
      });
      user->start();
    });
    QTest::mouseClick(hw->SelfTestButton, Qt::LeftButton);
    hw->close();
  });
  Form->QtAction("HardwareTestAction")->trigger();
  EXPECT_TRUE(Link().Opened());
  EXPECT_TRUE(report.endsWith("Tests passed successfully")) << report.toStdString();
}

// On the virtual module the self-test's prompt offers the jumper itself: the
// modal window leaves the Virtual Module menu out of reach.
TEST_F(ToolsMenu, SelfTestOnTheVirtualModuleOffersTheJumperInItsPrompt) {
  AddVirtualModuleMenu(*Form, *Session);
  auto* jumper = Form->findChild<QAction*>(QStringLiteral("VirtualJumperAction"));
  ASSERT_NE(jumper, nullptr);
  TSelfTestForm* self = Tools->SelfTest;
  QString report;
  int offered = 0;
  auto* user = new QTimer(self);
  user->setInterval(20);
  auto ticks = std::make_shared<int>(0);
  auto answered = std::make_shared<QString>();
  QObject::connect(user, &QTimer::timeout, self, [&, self, user, ticks, answered] {
    const QString text = self->Memo->toPlainText();
    if (text.endsWith("Tests passed successfully") || text.endsWith(" Tests failed ") ||
        ++*ticks > 1000) {
      user->deleteLater();
      report = text;
      self->close();
      return;
    }
    if (!self->PromptRow->isVisible() || !self->JumperBox->isVisible() || text == *answered)
      return;
    *answered = text; // each prompt once, however often the timer comes
    ++offered;
    // The box shows the jumper as it is; the user sets it as the prompt asks.
    EXPECT_EQ(self->JumperBox->isChecked(), jumper->isChecked());
    const bool close = text.endsWith("Close J1 and press a key to continue");
    if (self->JumperBox->isChecked() != close) self->JumperBox->click();
    if (close && offered == 1) Screenshot(self, "tools_selftest_prompt");
    self->ContinueButton->click();
  });
  user->start();
  jumper->setChecked(false); // left open by an earlier run
  self->exec();
  EXPECT_EQ(offered, 2);
  EXPECT_TRUE(report.endsWith("Tests passed successfully")) << report.toStdString();
  EXPECT_FALSE(jumper->isChecked()); // open, as the last prompt asked
  EXPECT_FALSE(Module().Pins().JumperJ1());
}

TEST_F(ToolsMenu, ScopePageOpensThroughNewAndBindsItsCommands) {
  ASSERT_NE(MenuItem("Fil&e", "NewScopeAction"), nullptr); // under New
  EXPECT_FALSE(MenuShown("&Oscilloscope"));
  EXPECT_FALSE(Form->QtAction("ScopePlaceCursorAction")->isEnabled());
  Form->resize(1000, 700);
  Form->QtAction("NewScopeAction")->trigger();
  QApplication::processEvents();
  auto* page = qobject_cast<TScopePage*>(Form->GetActivePage());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->View.Span, 1000000000);
  EXPECT_TRUE(page->Caption().startsWith("Oscilloscope")) << page->Caption().toStdString();

  // A saved capture is an export: it does not come back as a programmer page from Recent Files.
  QTemporaryDir dir;
  const QString csv = dir.filePath("capture.csv");
  page->AskSaveName = [&](const QString&, const QString&, const QString&) { return csv; };
  const auto recentBefore = Form->RecentFiles().MenuCaptions();
  Form->QtAction("SaveAsAction")->trigger();
  EXPECT_TRUE(QFileInfo::exists(csv));
  EXPECT_EQ(Form->RecentFiles().MenuCaptions(), recentBefore);

  // Its menu shows while it is active, with every command it binds.
  EXPECT_TRUE(MenuShown("&Oscilloscope"));
  for (const char* name :
       {"ScopeAddChannelAction", "ScopeDeleteChannelAction", "ScopePlaceCursorAction",
        "ScopeMoveCursorAction", "ScopeDeleteCursorAction", "ScopeSelectModeAction",
        "ScopeZoomWinModeAction", "ScopeMeasureModeAction"}) {
    SCOPED_TRACE(name);
    QAction* item = MenuItem("&Oscilloscope", name);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
  }
  EXPECT_EQ(Form->QtAction("ScopePlaceCursorAction")->text(), "Place Cursor");
  EXPECT_EQ(Form->QtAction("ScopeMoveCursorAction")->text(), "Move Cursor");
  EXPECT_EQ(Form->QtAction("ScopeDeleteCursorAction")->text(), "Delete Cursor");
  for (const char* name : {"ZoomInAction", "ZoomOutAction", "FitInWindowAction", "CloseAction"})
    EXPECT_TRUE(Form->QtAction(name)->isEnabled()) << name;

  // The interaction mode is one for the program, checked on the tool bar.
  Form->QtAction("ScopeZoomWinModeAction")->trigger();
  EXPECT_EQ(ScopeMode(), TScopeMode::Zoom);
  EXPECT_TRUE(Form->QtAction("ScopeZoomWinModeAction")->isChecked());
  EXPECT_FALSE(Form->QtAction("ScopeSelectModeAction")->isChecked());
  Form->QtAction("ScopeMeasureModeAction")->trigger();
  EXPECT_EQ(ScopeMode(), TScopeMode::Measure);
  EXPECT_FALSE(Form->QtAction("ScopeZoomWinModeAction")->isChecked());

  // Place Cursor at the mouse, then Move Cursor and Delete Cursor act on it.
  page->View.MouseX = 0;
  QString time, name;
  OnModal([&](QWidget* window) {
    auto* dialog = qobject_cast<TPlaceCursorDialog*>(window);
    ASSERT_NE(dialog, nullptr);
    time = dialog->TimeEdit->text();
    name = dialog->NameEdit->text();
    dialog->TimeEdit->setText("250us");
    dialog->accept();
  });
  Form->QtAction("ScopePlaceCursorAction")->trigger();
  EXPECT_EQ(name, "Cursor1");
  EXPECT_TRUE(time.endsWith("ps")) << time.toStdString();
  ASSERT_EQ(page->Cursors.Count(), 1);
  EXPECT_EQ(page->Cursors[0].Time, 250000000);
  Screenshot(Form.get(), "tools_scope_page_with_cursor");

  page->View.MouseX = page->Display->width() / 2;
  Form->QtAction("ScopeMoveCursorAction")->trigger();
  EXPECT_EQ(page->Cursors[0].Time, page->View.TimeAt(page->Display->width() / 2));
  Form->QtAction("ScopeDeleteCursorAction")->trigger();
  EXPECT_EQ(page->Cursors.Count(), 0);

  Form->QtAction("ScopeAddChannelAction")->trigger();
  EXPECT_EQ(page->List.Count(), 2);

  // Another page takes the actions: the menu hides and the commands are off.
  Form->QtAction("NewTextAction")->trigger();
  EXPECT_FALSE(MenuShown("&Oscilloscope"));
  for (const char* name : {"ScopePlaceCursorAction", "ScopeMoveCursorAction",
                           "ScopeDeleteCursorAction", "ScopeMeasureModeAction"})
    EXPECT_FALSE(Form->QtAction(name)->isEnabled()) << name;
  Form->PageControl()->setCurrentWidget(page);
  EXPECT_TRUE(MenuShown("&Oscilloscope"));
  Form->ClosePage();
  EXPECT_FALSE(MenuShown("&Oscilloscope"));
  ScopeMode() = TScopeMode::Select;
}

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fstream>

#include "shell/ui/mainwin.h"
#include "sim/pinmodel.h"
#include "support/virtuallink.h"
#include "support/widgettest.h"
#include "tools/ui/hwtestform.h"
#include "tools/ui/placecursordlg.h"
#include "tools/ui/pulsegenform.h"
#include "tools/ui/scopedisplay.h"
#include "tools/ui/scopepage.h"
#include "tools/ui/selftestform.h"
#include "tools/ui/voltmeterform.h"

namespace {

// A main window with a scope page, over the program's link to one virtual
// module.
class ToolsUi : public ::testing::Test {
protected:
  void SetUp() override {
    WidgetTestApp();
    Form = std::make_unique<TMainForm>();
    V = std::make_unique<TVirtualLink>();
    M = V->Plug();
    ASSERT_TRUE(Link().Open(0));
    ASSERT_EQ(Link().InitModule(), trSuccess);
    ScopeSettings() = {};
    ScopeMode() = TScopeMode::Select;
  }
  void TearDown() override {
    Link().Close();
    Link().CurrentModule = tmNone;
    V.reset();
    Form.reset();
  }
  TScopePage* NewScopePage() {
    Form->RegisterPageKind(TPageKind::Scope, [](TMainForm& m) { return new TScopePage(m); });
    Form->resize(1000, 700);
    Form->show();
    auto* page = dynamic_cast<TScopePage*>(Form->NewPage(TPageKind::Scope));
    QApplication::processEvents();
    return page;
  }
  std::unique_ptr<TMainForm> Form;
  std::unique_ptr<TVirtualLink> V;
  std::shared_ptr<TVirtualModule> M;
};

} // namespace

TEST_F(ToolsUi, ScopePageCapturesZoomsMeasuresAndPlacesCursors) {
  TScopePage* page = NewScopePage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->RateBox->currentText(), "20us");
  EXPECT_EQ(page->ModeBox->currentText(), "Auto");
  EXPECT_EQ(page->RangeBox->currentText(), "5V");
  EXPECT_EQ(page->ThresholdEdit->text(), "1V");
  EXPECT_EQ(page->View.Span, 1000000000);

  page->ModeBox->setCurrentIndex(0); // None
  page->Go();
  EXPECT_TRUE(page->RepeatTimer.isActive());
  EXPECT_EQ(M->LoadedModule(), tmScope);
  page->Stop();
  EXPECT_FALSE(page->RepeatTimer.isActive());
  EXPECT_TRUE(page->StopButton->isChecked());

  page->FitInWindow();
  EXPECT_EQ(page->View.Span, 40960000000);
  page->View.MouseX = 0;
  page->ZoomIn();
  page->ZoomIn();
  page->ZoomIn();
  page->ZoomIn();
  page->ZoomIn();
  EXPECT_EQ(page->View.Start, 0);
  const std::int64_t zoomed = page->View.Span;
  EXPECT_LT(zoomed, 6000000000);

  // A Measure band over the strip.
  TScopeDisplay* display = page->Display;
  QString measured;
  const auto pageHook = display->ShowMeasure;
  display->ShowMeasure = [&measured](const QString& text) { measured = text; };
  ScopeMode() = TScopeMode::Measure;
  QTest::mousePress(display, Qt::LeftButton, {}, QPoint(100, 100));
  QTest::mouseMove(display, QPoint(200, 150));
  QTest::mouseRelease(display, Qt::LeftButton, {}, QPoint(200, 150));
  EXPECT_TRUE(measured.startsWith("T1 = ")) << measured.toStdString();
  EXPECT_TRUE(measured.contains("\rV2-V1 = ")) << measured.toStdString();
  EXPECT_EQ(page->View.Span, zoomed);
  // The page's own hook shows it in its status bar, not in a modal box.
  display->ShowMeasure = pageHook;
  QTest::mousePress(display, Qt::LeftButton, {}, QPoint(100, 100));
  QTest::mouseMove(display, QPoint(200, 150));
  QTest::mouseRelease(display, Qt::LeftButton, {}, QPoint(200, 150));
  EXPECT_TRUE(page->StatusPanels[3]->text().startsWith(QString::fromUtf8("\u0394T = ")))
      << page->StatusPanels[3]->text().toStdString();
  EXPECT_TRUE(page->StatusPanels[3]->toolTip().startsWith("T1 = "));

  // Place Cursor: a bad time keeps the dialog open; a good one adds the cursor.
  TPlaceCursorDialog dialog(page->View, "1.000000ms",
                            QString::fromStdString(page->Cursors.NextName()));
  QString error;
  dialog.ShowError = [&error](const QString& text) { error = text; };
  EXPECT_EQ(dialog.NameEdit->text(), "Cursor1");
  EXPECT_EQ(dialog.ColorBox->currentText(), "Lime");
  dialog.TimeEdit->setText("5 sec");
  dialog.accept();
  EXPECT_EQ(error, "Incorect Time Value");
  EXPECT_EQ(page->Cursors.Count(), 0);
  dialog.TimeEdit->setText("1ms");
  dialog.accept();
  ASSERT_EQ(page->Cursors.Count(), 1);
  EXPECT_EQ(page->Cursors[0].Time, 1000000000);
  EXPECT_EQ(page->Cursors[0].Color, 0x00FF00u);

  // Zoom Mode: the band becomes the view.
  ScopeMode() = TScopeMode::Zoom;
  QTest::mousePress(display, Qt::LeftButton, {}, QPoint(50, 100));
  QTest::mouseMove(display, QPoint(300, 120));
  QTest::mouseRelease(display, Qt::LeftButton, {}, QPoint(300, 120));
  EXPECT_LT(page->View.Span, zoomed);
  page->FitInWindow();
  page->View.MouseX = 0;
  page->ZoomIn();
  page->ZoomIn();
  page->ZoomIn();
  page->ZoomIn();
  page->ZoomIn();
  page->ZoomIn();
  QApplication::processEvents();
  SaveScreenshot(Form.get(), "scope_page");

  QTemporaryDir dir;
  const QString csv = dir.filePath("capture.csv");
  const QString png = dir.filePath("capture.png");
  ASSERT_TRUE(page->SaveFile(csv.toStdString()));
  ASSERT_TRUE(page->SaveFile(png.toStdString()));
  std::ifstream in(csv.toStdString());
  std::string header;
  std::getline(in, header);
  EXPECT_EQ(header, "Time (s),Voltage (V)");
  QImage image(png);
  EXPECT_FALSE(image.isNull());
  EXPECT_EQ(image.width(), display->width());
}

TEST_F(ToolsUi, ScopeRangeRefusesZeroVolts) {
  TScopePage* page = NewScopePage();
  page->MultiplierBox->setCurrentIndex(3); // x10
  EXPECT_EQ(page->List[0].Range, 50000000);
  page->RangeBox->setEditable(true);
  page->RangeBox->setEditText("0V");
  EXPECT_FALSE(page->Acq.SetRange("0V", 3));
  EXPECT_EQ(page->List[0].Range, 50000000);
}

TEST_F(ToolsUi, PulseGeneratorShowsAFailedStart) {
  TPulseGenForm form;
  EXPECT_EQ(form.PeriodEdit->text(), "0.500");
  EXPECT_EQ(form.WidthEdit->text(), "50.00");
  EXPECT_EQ(form.PeriodUnitButton->text(), "Frequency, kHz");
  QTest::mouseClick(form.PeriodUnitButton, Qt::LeftButton);
  EXPECT_EQ(form.PeriodUnitButton->text(), "Frequency, Hz");
  EXPECT_EQ(form.PeriodEdit->text(), "500.000");

  form.Start();
  EXPECT_TRUE(form.StartButton->isChecked());
  EXPECT_FALSE(form.PeriodEdit->isEnabled());
  EXPECT_EQ(M->Pins().PulsePin(), PinP2);
  form.Stop();
  EXPECT_TRUE(form.StopButton->isChecked());
  EXPECT_TRUE(form.PeriodEdit->isEnabled());
  EXPECT_EQ(M->Pins().PulsePin(), -1);

  std::string why;
  ASSERT_TRUE(M->AddFault("noreply@1+", why));
  form.Start();
  EXPECT_FALSE(form.Model.Running());
  EXPECT_TRUE(form.StopButton->isChecked());
  EXPECT_TRUE(form.PeriodEdit->isEnabled());
  M->ClearFaults();
}

TEST_F(ToolsUi, VoltmeterShowsTheSupply) {
  TVoltmeterForm form;
  form.show();
  EXPECT_FALSE(form.PowerCheck->isChecked());
  form.PowerCheck->setChecked(true);
  form.Tick();
  EXPECT_EQ(form.Values[8]->text(), "5.00V  ");
  EXPECT_EQ(form.Values[4]->text(), "0V");
  SaveScreenshot(&form, "voltmeter");
  form.close();
  EXPECT_FALSE(M->Pins().SupplyOn());
}

TEST_F(ToolsUi, SelfTestWindowRunsOnceAndStopsWaitingWhenClosed) {
  {
    TSelfTestForm form;
    form.Test.WaitKey = [this](const TTestPat& step) {
      M->Pins().SetJumperJ1(std::string(step.Title).find("Close J1") != std::string::npos);
      return true;
    };
    form.RunTest();
    EXPECT_TRUE(form.Memo->toPlainText().endsWith("Tests passed successfully"));
    SaveScreenshot(&form, "selftest");
  }
  {
    // Shown, the window starts the test; closing it during the first prompt
    // ends the wait and the run.
    TSelfTestForm form;
    QTimer::singleShot(100, &form, [&form] { form.close(); });
    form.exec();
    EXPECT_TRUE(form.Test.Aborted);
    EXPECT_EQ(form.Memo->toPlainText(), "5V Tests. Close J1 and press a key to continue");
  }
}

TEST_F(ToolsUi, SelfTestPromptsContinueOnAKeyThatIsNotReported) {
  TSelfTestForm form;
  QTimer keys;
  keys.setInterval(20);
  QObject::connect(&keys, &QTimer::timeout, &form, [&form] {
    if (form.isVisible()) QTest::keyClick(form.Memo, Qt::Key_X);
  });
  keys.start();
  // Once the report is complete the window closes normally.
  QTimer closer;
  closer.setInterval(50);
  QObject::connect(&closer, &QTimer::timeout, &form, [&form] {
    // Only the report's last line: a step's title may name tests too.
    if (!form.Test.Finished || form.Test.Lines.empty()) return;
    const std::string& last = form.Test.Lines.back();
    const std::string failed = " Tests failed ";
    if (last == "Tests passed successfully" ||
        (last.size() >= failed.size() &&
         last.compare(last.size() - failed.size(), failed.size(), failed) == 0))
      form.close();
  });
  closer.start();
  form.exec();
  EXPECT_FALSE(form.Test.Aborted);
  EXPECT_EQ(form.Test.Lines.size(), static_cast<std::size_t>(form.Memo->document()->lineCount()));
  EXPECT_FALSE(form.Memo->toPlainText().contains('x'));
  // J1 stays closed, so the 3.3 V steps see 5 V.
  EXPECT_TRUE(form.Memo->toPlainText().endsWith("3 Tests failed "));
  // Each failed step shows in the report what was measured and which pin is
  // outside its window, not only in the message panel behind the window.
  const std::vector<std::string>& lines = form.Test.Lines;
  int failed = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != "Test Failed") continue;
    ++failed;
    bool measured = false, outside = false;
    for (std::size_t j = i; j-- > 0 && lines[j].rfind("Result: ", 0) != 0;)
      outside = outside || lines[j].find("P9(5.") == 0;
    for (std::size_t j = i; j-- > 0 && !measured;)
      measured = lines[j].rfind("Result: ", 0) == 0 && lines[j].find("P9=5.") != std::string::npos;
    EXPECT_TRUE(measured && outside) << "step " << failed;
  }
  EXPECT_EQ(failed, 3);
}

TEST_F(ToolsUi, HardwareTestAppliesTheSelectionsAndPausesForTheSelfTest) {
  THwTestForm form;
  EXPECT_EQ(form.Boxes[0]->currentText(), "OFF");
  EXPECT_EQ(form.Boxes[1]->currentText(), "Z-State");
  EXPECT_EQ(form.Boxes[7]->currentText(), "OFF");
  form.show();
  EXPECT_TRUE(form.Timer.isActive());
  form.Boxes[0]->setCurrentText("10V");
  form.Boxes[3]->setCurrentText("High");
  form.Boxes[7]->setCurrentText("ON");
  EXPECT_EQ(M->Pins().P1Code(), 0); // only at the next tick
  form.Tick();
  EXPECT_EQ(M->Pins().P1Code(), 9);
  EXPECT_EQ(form.Values[3]->text(), "5.00V    High");
  EXPECT_EQ(form.Values[7]->text(), "5.00V  ");
  SaveScreenshot(&form, "hardware_test");

  bool pausedWhileOpen = false;
  form.OpenSelfTest = [&] { pausedWhileOpen = !form.Timer.isActive(); };
  QTest::mouseClick(form.SelfTestButton, Qt::LeftButton);
  EXPECT_TRUE(pausedWhileOpen);
  EXPECT_TRUE(form.Timer.isActive());
  form.close();
  EXPECT_EQ(M->Pins().P1Code(), 0);
}

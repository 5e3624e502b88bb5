// The pictures of the user manual, taken from the program itself at the two
// window sizes the manual is checked at.
#include <QAction>
#include <QComboBox>
#include <QTabWidget>
#include <QToolButton>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "editor/ui/xhexeditview.h"
#include "pagefixture.h"
#include "scripting/ui/scripteditor.h"
#include "scripting/ui/scriptpage.h"
#include "support/widgettest.h"
#include "tools/ui/scopepage.h"

namespace {

using ManualShots = TProgrammerPageTest;

TEST_F(ManualShots, EachPageAt1024x768And1600x1000) {
  const std::pair<int, int> sizes[] = {{1024, 768}, {1600, 1000}};
  for (const auto& [w, h] : sizes) {
    SCOPED_TRACE(w);
    const std::string suffix = "_" + std::to_string(w);
    // The tool bars as a first start on a screen of this size lays them out.
    Form->ApplyFirstStartLayout(QRect(0, 0, w, h));
    Form->resize(w, h);
    Form->show();
    Pump();
    SaveScreenshot(Form.get(), "manual_mainwindow" + suffix);

    THepPage* page = PageShowing("24C02");
    ASSERT_NE(page, nullptr);
    std::vector<std::uint8_t> image(256);
    const char text[] = "Korvane 24C02 sample: serial 000123, calibration A5";
    for (std::size_t i = 0; i < image.size(); ++i)
      image[i] = i < sizeof text - 1 ? static_cast<std::uint8_t>(text[i])
                                     : static_cast<std::uint8_t>(i * 7);
    LoadPart(image);
    ClickFrameButton(page, "Read");
    EXPECT_EQ(Lines().last(), "Reading: Success  Device: 24C02 Range: 0 - FF");
    SaveScreenshot(Form.get(), "manual_serialmemory" + suffix);
    page->RightTabs()->setCurrentIndex(1);
    SaveScreenshot(Form.get(), "manual_connections" + suffix);
    page->RightTabs()->setCurrentIndex(0);

    THepPage* mcu = PageShowing("MC68HC05B6");
    ASSERT_NE(mcu, nullptr);
    SaveScreenshot(Form.get(), "manual_microcontroller" + suffix);

    // A PIC's program words after a read, in the word view.
    THepPage* pic = PageShowing("PIC16F84");
    ASSERT_NE(pic, nullptr);
    std::vector<std::uint8_t> part = PartContents();
    const std::uint16_t program[] = {0x2805, 0x0000, 0x0000, 0x0000, 0x1683, 0x3000,
                                     0x0086, 0x1283, 0x30A5, 0x0086, 0x2809};
    for (std::size_t i = 0; i < std::size(program) && 2 * i + 1 < part.size(); ++i) {
      part[2 * i] = static_cast<std::uint8_t>(program[i]);
      part[2 * i + 1] = static_cast<std::uint8_t>(program[i] >> 8);
    }
    LoadPart(part);
    ClickFrameButton(pic, "Read");
    EXPECT_TRUE(Lines().last().startsWith("Reading: Success")) << Lines().last().toStdString();
    Form->QtAction("WordViewAction")->trigger();
    EXPECT_EQ(pic->HexView()->WordBytes(), 2);
    SaveScreenshot(Form.get(), "manual_wordview" + suffix);

    auto* script = qobject_cast<TScriptPage*>(Form->NewPage(TPageKind::Script));
    ASSERT_NE(script, nullptr);
    script->Editor()->setText("var i: Integer;\n"
                              "begin\n"
                              "  for i := 1 to 3 do\n"
                              "    WriteLn('Pass ' + IntToStr(i));\n"
                              "end.\n");
    SaveScreenshot(Form.get(), "manual_script" + suffix);

    auto* scope = qobject_cast<TScopePage*>(Form->NewPage(TPageKind::Scope));
    ASSERT_NE(scope, nullptr);
    scope->ModeBox->setCurrentIndex(0); // None: one capture, then stop
    scope->Go();
    scope->Stop();
    scope->FitInWindow();
    SaveScreenshot(Form.get(), "manual_scope" + suffix);

    while (Form->GetActivePage())
      Form->ClosePage();
  }
}

} // namespace

// The pictures of the user manual, taken from the program itself at the two
// window sizes the manual is checked at.
#include <QComboBox>
#include <QToolButton>
#include <QTabWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "pagefixture.h"
#include "scripting/ui/scripteditor.h"
#include "scripting/ui/scriptpage.h"
#include "support/widgettest.h"
#include "tools/ui/scopepage.h"

namespace {

class ManualShots : public TProgrammerPageTest {
protected:
  // A new page with the device picked from the whole catalogue (All, then its entry).
  THepPage* PageShowing(const QString& device) {
    THepPage* page = NewPage();
    if (!page) return nullptr;
    page->AllDevicesButton()->click();
    Pump();
    ChooseInGroupList(page, device);
    return page;
  }
};

TEST_F(ManualShots, EachPageAt1024x768And1600x1000) {
  const std::pair<int, int> sizes[] = {{1024, 768}, {1600, 1000}};
  for (const auto& [w, h] : sizes) {
    SCOPED_TRACE(w);
    const std::string suffix = "_" + std::to_string(w);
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

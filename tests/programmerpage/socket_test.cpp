#include <QRadioButton>
#include <QTabWidget>

#include "devices/devbase.h"
#include "editor/ui/xhexeditview.h"
#include "families/ui/hc05bconframeview.h"
#include "pagefixture.h"

namespace {

std::vector<std::uint8_t> Pattern(std::size_t size, int seed) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<std::uint8_t>(i * 7 + static_cast<std::size_t>(seed));
  return bytes;
}

// The part in the virtual socket is the device of the page in front: a tab
// switch swaps it, and each part keeps what was written to it.
TEST_F(TProgrammerPageTest, TheVirtualSocketFollowsTheTabInFront) {
  THepPage* memory = PageWith("24C02");
  ASSERT_NE(memory, nullptr);
  const std::vector<std::uint8_t> image = Pattern(256, 5);
  LoadPart(image);
  THepPage* mcu = NewPage();
  ASSERT_NE(mcu, nullptr);
  mcu->AllDevicesClick();
  Pump();
  ChooseInGroupList(mcu, "CR16MCS9");
  ASSERT_NE(mcu->Device, nullptr);
  EXPECT_EQ(mcu->Device->Name, "CR16MCS9");

  Form->PageControl()->setCurrentWidget(memory);
  Pump();
  ASSERT_EQ(Form->GetActivePage(), memory);
  Form->ClearMessages();
  ClickFrameButton(memory, "Read");
  EXPECT_EQ(Lines().last(), "Reading: Success  Device: 24C02 Range: 0 - FF")
      << Lines().join('\n').toStdString();
  TXHexEdit& buffer = memory->HexView()->Buffer();
  ASSERT_GE(buffer.DataSize(), 256);
  EXPECT_EQ(std::vector<std::uint8_t>(buffer.Data(), buffer.Data() + 256), image);

  // Back and forth: the 24C02 comes back with its contents.
  Form->PageControl()->setCurrentWidget(mcu);
  Pump();
  EXPECT_NE(PartContents().size(), 256u);
  Form->PageControl()->setCurrentWidget(memory);
  Pump();
  EXPECT_EQ(PartContents(), image);
}

} // namespace

namespace {

// A part whose row says 3.3 V gets the 3.3 V preset; 5 V for it only on the
// user's word; the next 5 V part gets the 5 V preset back.
TEST_F(TProgrammerPageTest, AThreeVoltPartGetsTheThreeVoltPreset) {
  THepPage* page = PageWith("M25P80 - 3.3V");
  ASSERT_NE(page, nullptr);
  THC05BConFrameView* view = page->ConnectionFrameView();
  EXPECT_EQ(page->ConnectionPanel.PowerSupply, 1);
  EXPECT_TRUE(view->SupplyButton(1)->isChecked());
  EXPECT_FLOAT_EQ(page->ConnectionPanel.PowerPreset.Volts[25], 3.7f);

  struct {
    TAnswer Answer;
    int Supply;
  } const answers[] = {{TAnswer::No, 1}, {TAnswer::Yes, 0}};
  for (const auto& a : answers) {
    Asked.clear();
    Answers = {a.Answer};
    view->SupplyButton(0)->click();
    Pump();
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0], "Warning|M25P80 - 3.3V is a 3.3 V part: 5 V may damage it. Use the 5 V "
                        "preset?");
    EXPECT_EQ(page->ConnectionPanel.PowerSupply, a.Supply);
    EXPECT_TRUE(view->SupplyButton(a.Supply)->isChecked());
  }

  // The user's own choice stays; the preset set for the part goes back to
  // 5 V with a part that says nothing.
  auto choose = [&](const QString& name) {
    page->AllDevicesClick();
    Pump();
    ChooseInGroupList(page, name);
  };
  view->SupplyButton(1)->click();
  choose("24C02");
  EXPECT_EQ(page->ConnectionPanel.PowerSupply, 1) << "the user's own 3.3 V choice stays";
  Asked.clear();
  view->SupplyButton(0)->click();
  EXPECT_TRUE(Asked.empty()) << "a 5 V part is not asked about";
  choose("M25P40 - 3.3V");
  EXPECT_EQ(page->ConnectionPanel.PowerSupply, 1);
  choose("24C02");
  EXPECT_EQ(page->ConnectionPanel.PowerSupply, 0);
}

} // namespace

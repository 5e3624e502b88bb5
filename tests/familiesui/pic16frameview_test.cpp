#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "devices/devlist.h"
#include "editor/xhexedit.h"
#include "families/familyclasses.h"
#include "families/framedpage.h"
#include "families/pic16frame.h"
#include "families/ui/panelview.h"
#include "families/ui/pic16frameview.h"
#include "support/widgettest.h"

namespace {

// A page with a PIC chosen (no module needed until an operation runs) and
// the view the program makes for the panel in front.
class PIC16FrameView : public ::testing::Test {
protected:
  void Choose(const std::string& id) {
    WidgetTestApp();
    Page.XHexEdit1 = &Buffer;
    Page.AttachDevice(List->FindByID(id));
    TPanel* front = Page.FrontPanel();
    ASSERT_NE(front, nullptr);
    View.reset(dynamic_cast<TPIC16FrameView*>(CreatePanelView(*front, nullptr)));
    ASSERT_NE(View, nullptr);
    View->show();
  }
  ~PIC16FrameView() override {
    View.reset();
    for (int i = 0; i < List->Count(); ++i)
      (*List)[i]->DetachPage(&Page);
  }
  std::unique_ptr<TDeviceList> List = CreateDeviceList();
  TXHexEdit Buffer;
  TFramedPage Page;
  std::unique_ptr<TPIC16FrameView> View;
};

TEST_F(PIC16FrameView, MidRangePartShowsItsAreasAndProtectionButton) {
  Choose("p16f877A");
  for (const char* caption : {"Program 0h - 3FFFh", "EEPROM 4200h - 43FFh", "ID 4000h - 4007h",
                              "Config 400Eh", "Calibration 0h"})
    EXPECT_NE(View->FindAreaButton(caption), nullptr) << caption;
  EXPECT_FALSE(View->FindAreaButton("Calibration 0h")->isEnabled());
  EXPECT_FALSE(View->FindCheck("Calibration")->isEnabled());
  EXPECT_TRUE(View->FindCheck("EEPROM")->isChecked());
  ASSERT_NE(View->FindButton("Chip Erase"), nullptr);
  EXPECT_TRUE(View->FindButton("Chip Erase")->isVisible());
  ASSERT_NE(View->FindButton("Erase EEPROM"), nullptr);
  EXPECT_FALSE(View->FindButton("Erase EEPROM")->isVisible());
  SaveScreenshot(View.get(), "pic16frame");
}

TEST_F(PIC16FrameView, AreaButtonsMoveTheCaretAndBoxesReachTheModel) {
  Choose("p16f84");
  EXPECT_TRUE(View->FindButton("Disable Protection")->isVisible());
  QTest::mouseClick(View->FindAreaButton("ID 4000h - 4007h"), Qt::LeftButton);
  EXPECT_EQ(Buffer.CaretOffset(), 0x4000);
  QTest::mouseClick(View->FindAreaButton("EEPROM 4200h - 427Fh"), Qt::LeftButton);
  EXPECT_EQ(Buffer.CaretOffset(), 0x4200);
  QTest::mouseClick(View->FindCheck("ID"), Qt::LeftButton);
  EXPECT_FALSE(View->Model().IDCheck.Checked);
  // The command line's areas input shows on the boxes.
  std::string error;
  ASSERT_TRUE(View->Model().SetInput("areas", "config", error)) << error;
  EXPECT_TRUE(View->FindCheck("Config")->isChecked());
  EXPECT_FALSE(View->FindCheck("Program")->isChecked());
}

TEST_F(PIC16FrameView, BaselinePartHasCalibrationAndNoEeprom) {
  Choose("p12f509");
  EXPECT_TRUE(View->FindCheck("Calibration")->isEnabled());
  EXPECT_FALSE(View->FindCheck("Calibration")->isChecked());
  EXPECT_FALSE(View->FindCheck("EEPROM")->isEnabled());
  EXPECT_NE(View->FindAreaButton("Calibration 7FEh"), nullptr);
  EXPECT_NE(View->FindButton("Chip Erase"), nullptr);
  SaveScreenshot(View.get(), "pic12frame");
}

} // namespace

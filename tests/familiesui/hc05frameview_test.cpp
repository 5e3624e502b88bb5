#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>

#include "devices/devlist.h"
#include "editor/xhexedit.h"
#include "families/familyclasses.h"
#include "families/framedpage.h"
#include "families/hc05frame.h"
#include "families/ui/hc05bconframeview.h"
#include "families/ui/hc05frameview.h"
#include "support/widgettest.h"

namespace {

// An MC68HC05B6 attached to a page, its MCU panel on screen.
class HC05FrameView : public ::testing::Test {
protected:
  void SetUp() override {
    WidgetTestApp();
    Page.XHexEdit1 = &Buffer;
    Page.AttachDevice(List->FindByID("mc05b6"));
    View = std::make_unique<THC05FrameView>(Page.Panel<THC05Frame>());
    View->OnBeep = [this] { ++Beeps; };
    View->show();
  }
  void TearDown() override { Page.Device->DetachPage(&Page); }
  THC05Frame& Model() { return Page.Panel<THC05Frame>(); }

  std::unique_ptr<TDeviceList> List = CreateDeviceList();
  TXHexEdit Buffer;
  TFramedPage Page;
  std::unique_ptr<THC05FrameView> View;
  int Beeps = 0;
};

TEST_F(HC05FrameView, ShowsTheDevicesAreasAndOscillator) {
  EXPECT_EQ(View->objectName().toStdString(), Model().Name);
  EXPECT_EQ(Model().Name.rfind("HC05BaseFrame_", 0), 0u);
  EXPECT_EQ(View->EndEdit()->text(), "FF");
  EXPECT_TRUE(View->EEPROMRadio()->isChecked());
  EXPECT_EQ(View->AllMemRadio()->text(), "All Memory");
  EXPECT_EQ(View->OscillatorBox()->currentText(), "4000");
  EXPECT_EQ(View->OscillatorBox()->findText("Auto"), -1);
  ASSERT_NE(View->FindButton("Program"), nullptr);
  EXPECT_TRUE(View->FindButton("Program")->isEnabled());
  EXPECT_TRUE(View->FindButton("BDM Lockout Disable")->isHidden());
  SaveScreenshot(View.get(), "hc05frame");
}

TEST_F(HC05FrameView, AllMemoryClickSetsTheWholeMapAndDisablesProgram) {
  View->AllMemRadio()->click();
  EXPECT_TRUE(Model().AllMemRadio.Checked);
  EXPECT_FALSE(View->EEPROMRadio()->isChecked());
  EXPECT_EQ(View->EndEdit()->text(), "1FFF");
  EXPECT_FALSE(View->FindButton("Program")->isEnabled());
  EXPECT_FALSE(View->FindButton("Blank Check")->isEnabled());
  View->EEPROMRadio()->click();
  EXPECT_EQ(View->EndEdit()->text(), "FF");
}

TEST_F(HC05FrameView, OscillatorBoxTakesDigitsOnly) {
  QLineEdit* edit = View->OscillatorBox()->lineEdit();
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, "2x000");
  EXPECT_EQ(Beeps, 1);
  EXPECT_EQ(edit->text(), "2000");
  EXPECT_EQ(Model().GetOscillator(), 2000);
}

TEST_F(HC05FrameView, ATypedEndBeyondTheAreaIsPutBack) {
  QLineEdit* end = View->EndEdit();
  end->setFocus();
  end->selectAll();
  QTest::keyClicks(end, "100");
  EXPECT_GE(Beeps, 1);
  EXPECT_EQ(Model().RangeEnd, 0x10);
}

TEST_F(HC05FrameView, AnHC11OffersAutoAndNamesItsPins) {
  Page.Device->DetachPage(&Page);
  Page.AttachDevice(List->FindByID("mc11e9_4"));
  EXPECT_EQ(View->OscillatorBox()->currentText(), "Auto");
  EXPECT_EQ(View->OscillatorBox()->itemText(0), "Auto");
  EXPECT_EQ(View->EndEdit()->text(), "1FF");
  THC05BConFrameView connection(Page.ConnectionPanel);
  connection.show();
  EXPECT_EQ(connection.PinLabel(5).toStdString().find("MODB") != std::string::npos, true);
  EXPECT_FALSE(connection.findChildren<QPushButton*>().isEmpty());
  SaveScreenshot(View.get(), "hc05frame_hc11");
  SaveScreenshot(&connection, "hc05bconframe_hc11");
}

} // namespace

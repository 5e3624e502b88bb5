#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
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

// An MC9S12DG256 on a page: the MCU panel as the background-debug parts show it.
class HC12FrameView : public ::testing::Test {
protected:
  void SetUp() override {
    WidgetTestApp();
    Page.XHexEdit1 = &Buffer;
    Page.AttachDevice(List->FindByID("9s12d604"));
    View = std::make_unique<THC05FrameView>(Page.Panel<THC05Frame>());
    View->show();
  }
  void TearDown() override { Page.Device->DetachPage(&Page); }

  std::unique_ptr<TDeviceList> List = CreateDeviceList();
  TXHexEdit Buffer;
  TFramedPage Page;
  std::unique_ptr<THC05FrameView> View;
};

TEST_F(HC12FrameView, OffersAutoAndTheRemappedEeprom) {
  EXPECT_EQ(View->OscillatorBox()->currentText(), "Auto");
  EXPECT_EQ(View->OscillatorBox()->itemText(0), "Auto");
  EXPECT_TRUE(View->OscillatorBox()->isEnabled());
  EXPECT_TRUE(View->EEPROMRadio()->isChecked());
  EXPECT_EQ(View->EndEdit()->text(), "FFF");
  EXPECT_TRUE(View->FindButton("Program")->isEnabled());
  EXPECT_TRUE(View->FindButton("BDM Lockout Enable")->isHidden());
  View->AllMemRadio()->click();
  EXPECT_EQ(View->EndEdit()->text(), "FFFF");
  EXPECT_FALSE(View->FindButton("Program")->isEnabled());
  View->EEPROMRadio()->click();
  SaveScreenshot(View.get(), "hc05frame_s12");
}

TEST_F(HC12FrameView, LockoutButtonsAndBdmPins) {
  Page.Device->DetachPage(&Page);
  TDevice* device = List->FindByID("m91232_4");
  device->e2Opr.Include(oBDMLockoutDisable);
  Page.AttachDevice(device);
  EXPECT_FALSE(View->FindButton("BDM Lockout Enable")->isHidden());
  EXPECT_FALSE(View->FindButton("BDM Lockout Disable")->isHidden());
  EXPECT_EQ(View->EndEdit()->text(), "2FF");
  THC05BConFrameView connection(Page.ConnectionPanel);
  connection.show();
  EXPECT_NE(connection.PinLabel(5).toStdString().find("BKGD"), std::string::npos);
  EXPECT_NE(connection.PinLabel(6).toStdString().find("RESET"), std::string::npos);
  SaveScreenshot(View.get(), "hc05frame_hc912_lockout");
  SaveScreenshot(&connection, "hc05bconframe_bdm");
}

} // namespace

#include <gtest/gtest.h>

#include <QComboBox>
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

// The serial-boot devices on the MCU panel and the connection panel, one page
// switching between them as a user picks them from the list.
class SerialBootFrameView : public ::testing::Test {
protected:
  void SetUp() override {
    WidgetTestApp();
    Page.XHexEdit1 = &Buffer;
    Choose("necf828A");
    View = std::make_unique<THC05FrameView>(Page.Panel<THC05Frame>());
    Connection = std::make_unique<THC05BConFrameView>(Page.ConnectionPanel);
    View->show();
    Connection->show();
  }
  void TearDown() override { Page.Device->DetachPage(&Page); }
  void Choose(const char* id) {
    if (Page.Device) Page.Device->DetachPage(&Page);
    Page.AttachDevice(List->FindByID(id));
  }

  std::unique_ptr<TDeviceList> List = CreateDeviceList();
  TXHexEdit Buffer;
  TFramedPage Page;
  std::unique_ptr<THC05FrameView> View;
  std::unique_ptr<THC05BConFrameView> Connection;
};

TEST_F(SerialBootFrameView, EachDeviceShowsItsButtonsAreasAndPins) {
  struct TCase {
    const char* Id;
    bool BlankCheck;
    bool AllMemory;
    const char* Pin4; // "4 - NEC/MOT"
    const char* Shot;
  };
  for (const TCase c : {TCase{"necf828A", false, true, "4 - NEC/MOT", "necframe"},
                        TCase{"st6240", true, false, "4 - Test/Vpp", "st6frame"},
                        TCase{"cr16hcs5", false, true, "4 - Unused", "cr16frame"},
                        TCase{"tms2_370Cx02", true, true, "4 - NEC/MOT", "tms370frame"}}) {
    SCOPED_TRACE(c.Id);
    Choose(c.Id);
    View->Refresh();
    ASSERT_NE(View->FindButton("Blank Check"), nullptr);
    EXPECT_EQ(View->FindButton("Blank Check")->isHidden(), !c.BlankCheck);
    EXPECT_TRUE(View->FindButton("Read")->isEnabled());
    EXPECT_EQ(View->AllMemRadio()->isEnabled(), c.AllMemory);
    EXPECT_TRUE(View->EEPROMRadio()->isChecked());
    // The parts run without the oscillator box.
    EXPECT_FALSE(View->OscillatorBox()->isEnabled());
    EXPECT_EQ(Connection->PinLabel(3).toStdString(), c.Pin4);
    SaveScreenshot(View.get(), c.Shot);
  }
}

} // namespace

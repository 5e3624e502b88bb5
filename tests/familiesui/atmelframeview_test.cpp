#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>

#include "devices/devbase.h"
#include "devices/devlist.h"
#include "editor/xhexedit.h"
#include "families/atmelframe.h"
#include "families/familyclasses.h"
#include "families/framedpage.h"
#include "families/ui/atmelframeview.h"
#include "support/recorderservices.h"
#include "support/widgettest.h"

namespace {

// The AVR panel of a programmer page with a catalogue device attached, on
// screen, the beeps counted and the fuse and lock dialog hook recorded.
class AtmelFrameView : public ::testing::Test {
protected:
  void SetUp() override {
    WidgetTestApp();
    Page.XHexEdit1 = &Buffer;
    SetConfigRegDialog(
        [this](int layout, std::function<void()> program, std::function<void()> read) {
          Shown.push_back({layout, static_cast<bool>(program), static_cast<bool>(read)});
          return 0;
        });
  }
  void TearDown() override {
    if (Device) Device->DetachPage(&Page);
    SetConfigRegDialog(nullptr);
  }
  void Attach(const std::string& id) {
    if (Device) Device->DetachPage(&Page);
    Device = List->FindByID(id);
    ASSERT_NE(Device, nullptr);
    Page.AttachDevice(Device);
    if (!View) {
      View = std::make_unique<TAtmelFrameView>(Page.Panel<TAtmelFrame1>());
      View->OnBeep = [this] { ++Beeps; };
      View->show();
    }
    View->Refresh();
  }
  static void Type(QLineEdit* edit, const QString& keys) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, keys);
  }
  bool Visible(const char* caption) const {
    QPushButton* b = View->FindButton(QString::fromLatin1(caption));
    return b && !b->isHidden();
  }

  struct TShown {
    int Layout;
    bool Program, Read;
    bool operator==(const TShown&) const = default;
  };
  TRecorderServices Rec;
  TServicesScope Scope{Rec};
  std::unique_ptr<TDeviceList> List = CreateDeviceList();
  TXHexEdit Buffer;
  TFramedPage Page;
  TDevice* Device = nullptr;
  std::unique_ptr<TAtmelFrameView> View;
  std::vector<TShown> Shown;
  int Beeps = 0;
};

TEST_F(AtmelFrameView, AreasRangeAndButtonsOfAnATmega16) {
  Attach("90s2m16");
  EXPECT_EQ(View->objectName().toStdString(), Page.Panel<TAtmelFrame1>().Name);
  EXPECT_TRUE(View->EepromRadio()->isChecked());
  EXPECT_EQ(View->StartEdit()->text(), "0");
  EXPECT_EQ(View->EndEdit()->text(), "1FF");
  EXPECT_TRUE(View->StartEdit()->isEnabled());
  for (const char* caption : {"Read", "Verify", "Program", "Blank Check", "Chip Erase", "Lock Bits",
                              "Fuse Bits", "Calibration"})
    EXPECT_TRUE(Visible(caption)) << caption;
  SaveScreenshot(View.get(), "atmelframe");

  // "Flash Memory" covers the whole flash and disables the edits.
  View->FlashRadio()->click();
  EXPECT_TRUE(Page.Panel<TAtmelFrame1>().FlashSelected);
  EXPECT_EQ(View->EndEdit()->text(), "3FFF");
  EXPECT_FALSE(View->StartEdit()->isEnabled());
  EXPECT_FALSE(View->EndEdit()->isEnabled());
  EXPECT_GE(Buffer.DataSize(), 0x4000);
  View->EepromRadio()->click();
  EXPECT_EQ(View->EndEdit()->text(), "1FF");
  EXPECT_TRUE(View->EndEdit()->isEnabled());
}

TEST_F(AtmelFrameView, ARejectedEndBeepsAndPutsThePreviousEndBack) {
  Attach("90s2m16");
  Type(View->EndEdit(), "1G");
  EXPECT_GE(Beeps, 1);
  EXPECT_EQ(View->EndEdit()->text(), "1");
  Beeps = 0;
  Type(View->EndEdit(), "200"); // the EEPROM holds 0..1FF
  EXPECT_EQ(Beeps, 1);
  EXPECT_EQ(View->EndEdit()->text(), "20");
  EXPECT_EQ(Page.Panel<TAtmelFrame1>().RangeEnd, 0x20);
}

TEST_F(AtmelFrameView, PartsWithoutEepromFuseOrCalibration) {
  Attach("89s151"); // AT89S51: flash only, lock bits only
  EXPECT_TRUE(View->FlashRadio()->isChecked());
  EXPECT_FALSE(View->EepromRadio()->isEnabled());
  EXPECT_FALSE(Visible("Fuse Bits"));
  EXPECT_FALSE(Visible("Calibration"));
  EXPECT_TRUE(Visible("Lock Bits"));
  SaveScreenshot(View.get(), "atmelframe_at89s51");
}

TEST_F(AtmelFrameView, FuseAndLockButtonsOpenTheDialogWithTheDevicesLayouts) {
  Attach("90s2m16");
  View->FindButton("Fuse Bits")->click();
  View->FindButton("Lock Bits")->click();
  // The AT90S2313's lock bits cannot be read: the dialog offers no Read.
  Attach("90s2313");
  View->FindButton("Lock Bits")->click();
  const std::vector<TShown> expected = {{21, true, true}, {11, true, true}, {9, true, false}};
  EXPECT_EQ(Shown, expected);
}

} // namespace

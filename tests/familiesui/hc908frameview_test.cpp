#include <gtest/gtest.h>

#include <QCheckBox>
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
#include "families/hc908frame.h"
#include "families/ui/hc908frameview.h"
#include "families/ui/panelview.h"
#include "support/widgettest.h"

namespace {

// An MC68HC908AZ60 attached to a page, its HC908 panel on screen.
class Hc908FrameView : public ::testing::Test {
protected:
  void SetUp() override {
    WidgetTestApp();
    Page.XHexEdit1 = &Buffer;
    Page.AttachDevice(List->FindByID("908az60"));
    View = std::make_unique<Thc908FrameView>(Model());
    View->OnBeep = [this] { ++Beeps; };
    View->show();
  }
  void TearDown() override { Page.Device->DetachPage(&Page); }
  Thc908Frame& Model() { return Page.Panel<Thc908Frame>(); }

  std::unique_ptr<TDeviceList> List = CreateDeviceList();
  TXHexEdit Buffer;
  TFramedPage Page;
  std::unique_ptr<Thc908FrameView> View;
  int Beeps = 0;
};

TEST_F(Hc908FrameView, ShowsTheDevicesPanel) {
  EXPECT_EQ(View->objectName().toStdString(), Model().Name);
  EXPECT_EQ(Model().Name.rfind("HC08BaseFrame_", 0), 0u);
  EXPECT_EQ(View->EndEdit()->text(), "3FF");
  EXPECT_EQ(View->BaudBox()->currentText(), "4800");
  EXPECT_EQ(View->BaudBox()->count(), 21);
  EXPECT_EQ(View->SecurityBox()->text(), "Security Bytes");
  EXPECT_FALSE(View->SecurityBox()->isChecked());
  EXPECT_EQ(View->SecurityEdit()->text(), "00-00-00-00-00-00-00-00");
  EXPECT_TRUE(View->EEPROMRadio()->isChecked());
  ASSERT_NE(View->FindButton("Auto Baud Rate"), nullptr);
  ASSERT_NE(View->FindButton("Erase Flash"), nullptr);
  EXPECT_FALSE(View->FindButton("Erase Flash")->isEnabled());
  EXPECT_TRUE(View->FindButton("Program")->isEnabled());
  // The programmer page makes the same view for the panel in front.
  std::unique_ptr<TPanelView> made(CreatePanelView(Model(), nullptr));
  EXPECT_NE(dynamic_cast<Thc908FrameView*>(made.get()), nullptr);
  SaveScreenshot(View.get(), "hc908frame");
}

// "All Memory" defaults to the flash a Program writes whole, not the
// registers at 0 that no routine programs.
TEST_F(Hc908FrameView, AllMemoryEnablesEraseFlash) {
  View->AllMemRadio()->click();
  EXPECT_EQ(View->StartEdit()->text(), "E00");
  EXPECT_EQ(View->EndEdit()->text(), "FDFF");
  EXPECT_TRUE(View->FindButton("Erase Flash")->isEnabled());
  EXPECT_TRUE(View->FindButton("Program")->isEnabled());
}

TEST_F(Hc908FrameView, BaudBoxTakesDigitsOnly) {
  QLineEdit* edit = View->BaudBox()->lineEdit();
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, "96x00");
  EXPECT_EQ(Beeps, 1);
  EXPECT_EQ(Model().BaudRate, 9600);
}

TEST_F(Hc908FrameView, SecurityTextIsTakenWhenTheEditLosesFocus) {
  View->SecurityBox()->click();
  EXPECT_TRUE(Model().SecurityCheck.Checked);
  QLineEdit* edit = View->SecurityEdit();
  edit->setFocus();
  edit->selectAll();
  edit->setCursorPosition(0);
  QTest::keyClicks(edit, "1a2B3c4D5e6F7081");
  EXPECT_EQ(Model().SecurityText, "00-00-00-00-00-00-00-00");
  QTest::keyClicks(edit, "g");
  EXPECT_EQ(Beeps, 1);
  emit edit->editingFinished();
  EXPECT_EQ(Model().SecurityText, "1A-2B-3C-4D-5E-6F-70-81");
  // An incomplete code is refused and the one in use comes back.
  edit->setText("12-34");
  edit->clearFocus();
  emit edit->editingFinished();
  EXPECT_EQ(Model().SecurityText, "1A-2B-3C-4D-5E-6F-70-81");
  EXPECT_EQ(Beeps, 2);
}

} // namespace

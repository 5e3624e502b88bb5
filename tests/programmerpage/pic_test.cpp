#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

#include <QComboBox>

#include "devices/configreg.h"
#include "devices/devbase.h"
#include "devices/taskexec.h"
#include "devices/ui/configregform.h"
#include "devices/ui/devicedialogs.h"
#include "editor/ui/xhexeditview.h"
#include "families/pic16frame.h"
#include "families/ui/hc05bconframeview.h"
#include "families/ui/pic16frameview.h"
#include "pagefixture.h"
#include "support/widgettest.h"

namespace {

class ProgrammerPagePic : public TProgrammerPageTest {
protected:
  static TPIC16FrameView* PicView(THepPage* page) {
    page->Panel<TPIC16Frame>();
    return dynamic_cast<TPIC16FrameView*>(page->PanelView(TPIC16Frame::KindName));
  }
};

TEST_F(ProgrammerPagePic, ChoosingAPicShowsItsPanelAndReadsThePart) {
  THepPage* page = PageWith("PIC16F84");
  ASSERT_NE(page, nullptr);
  TPIC16FrameView* view = PicView(page);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(page->Frames()->currentWidget(), view);
  EXPECT_EQ(page->ConnectionFrameView()->PinLabel(0), "1 - MCLR/Vpp");

  std::vector<std::uint8_t> image = PartContents();
  image[0x400E] = 0xF1; // the part's configuration word
  LoadPart(image);
  Form->ClearMessages();
  view->FindButton("Read")->click();
  Pump();
  EXPECT_EQ(Lines().last(), "Reading: Success  Device: PIC16F84 Range: 0 - 427F");
  TXHexEdit& buffer = page->HexView()->Buffer();
  EXPECT_EQ(buffer.Data()[0x400E], 0xF1);

  // The configuration word's button moves the caret and opens the dialog in
  // its OK/Cancel mode; OK puts the choices into the buffer, not the part.
  InstallDeviceDialogs(Form.get());
  TConfigRegForm* dialog = ConfigRegForm();
  ASSERT_NE(dialog, nullptr);
  QString programCaption, closeCaption;
  bool readShown = true;
  dialog->ExecHook = [&](QDialog&) {
    programCaption = dialog->ProgramButton()->text();
    closeCaption = dialog->CloseButton()->text();
    readShown = dialog->ReadButton()->isVisible();
    // The first row (the oscillator) takes its first choice.
    QComboBox* box = dialog->ChoiceBox(0);
    if (box && box->count() > 0) box->setCurrentIndex(0);
    dialog->ProgramButton()->click();
    return dialog->result();
  };
  const std::vector<std::uint8_t> partBefore = PartContents();
  view->FindAreaButton("Config 400Eh")->click();
  Pump();
  dialog->ExecHook = nullptr;
  EXPECT_EQ(programCaption, "OK");
  EXPECT_EQ(closeCaption, "Cancel");
  EXPECT_FALSE(readShown);
  EXPECT_EQ(buffer.CaretOffset(), 0x400E);
  EXPECT_EQ(buffer.Data()[0x400E] & 0x03, 0x00); // first oscillator choice
  EXPECT_EQ(PartContents(), partBefore);
  EXPECT_FALSE(ConfigReg().ProgramAsOk);
  SaveScreenshot(Form.get(), "programmerpage_pic");
}

} // namespace

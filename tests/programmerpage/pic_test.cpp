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
#include "support/toolchain.h"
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

// A gpasm file opened on a PIC's page: the words it leaves out are blank
// words (3FFFh, an EEPROM word 00FFh), never 0000h (NOP), up to the device's
// end; a blank calibration word is never programmed over the factory one.
TEST_F(ProgrammerPagePic, AFilesGapsAreTheDevicesBlankWords) {
  THepPage* page = PageWith("PIC12F629");
  ASSERT_NE(page, nullptr);
  WriteText(Dir / "p.asm", "        processor 12f629\n        __config 0x21C4\n        org 0\n"
                           "        clrf 5\n        org 0x10\n        goto 0\n"
                           "        org 0x2100\n        de 0x11, 0x22\n        end\n");
  ASSERT_TRUE(Tool(Dir, "gpasm -p 12f629 p.asm -o p.hex"));
  TXHexEdit& buffer = page->HexView()->Buffer();
  const int size = buffer.DataSize();
  Form->OpenFileInSamePage = true;
  Form->OpenFileByExtension(PathOf("p.hex"));
  Pump();
  ASSERT_EQ(Form->GetActivePage(), page);
  const auto word = [&buffer](int at) { return buffer.Data()[at] | buffer.Data()[at + 1] << 8; };
  EXPECT_EQ(buffer.DataSize(), size);
  EXPECT_EQ(word(0), 0x0185);
  EXPECT_EQ(word(2), 0x3FFF);
  EXPECT_EQ(word(0x20), 0x2800);
  EXPECT_EQ(word(0x7FE), 0x3FFF); // no OSCCAL in the file
  EXPECT_EQ(word(0x4000), 0x3FFF);
  EXPECT_EQ(word(0x4202), 0x0022);
  EXPECT_EQ(word(0x4204), 0x00FF);
  EXPECT_EQ(word(size - 2), 0x00FF);

  // Programmed with the Calibration area chosen, the part keeps its OSCCAL.
  std::string error;
  ASSERT_TRUE(page->Panel<TPIC16Frame>().SetAreas("program,eeprom,id,config,calibration", error))
      << error;
  Answers = {TAnswer::Yes};
  PicView(page)->FindButton("Program")->click();
  Pump();
  const std::vector<std::uint8_t> part = PartContents();
  EXPECT_EQ(part.at(0x7FE) | part.at(0x7FF) << 8, 0x3448) << Lines().join("\n").toStdString();
  EXPECT_EQ(part.at(0x4202), 0x22);
  EXPECT_EQ(part.at(0x4204), 0xFF);
}

} // namespace

// The hex view's word view on the pages of word-organised parts.
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include "editor/ui/xhexeditview.h"
#include "families/atmelframe.h"
#include "families/ui/panelview.h"
#include "pagefixture.h"
#include "support/widgettest.h"

namespace {

class WordView : public TProgrammerPageTest {
protected:
  QAction* Command() const { return Form->QtAction("WordViewAction"); }
  static TXHexEdit& Buf(THepPage* page) { return page->HexView()->Buffer(); }
  // The text of the data cell holding the byte at `offset`.
  static std::string Cell(THepPage* page, int32_t offset) {
    return page->HexView()->CellFormat().CellText(Buf(page).Data(), Buf(page).DataSize(), offset);
  }
  // A left click in the data column on the cell of the byte at `offset`
  // (of the first row shown).
  static void ClickDataCell(THepPage* page, int byteInRow) {
    TXHexEditView* view = page->HexView();
    const THexLayout& l = view->Layout();
    const QPoint at(l.DataXOfByte(byteInRow) + 2, l.RowY(0) + l.Metrics.RowHeight / 2);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
  }
};

// On a PIC's page the command shows the program words as the part holds
// them (3FFF, not FF 3F): typed digits change both bytes of a word, and both
// are marked modified; the header numbers the words by their first byte; the
// caret steps by words; find and selection still work on the bytes.
TEST_F(WordView, APicPageShowsAndEditsWords) {
  THepPage* page = PageShowing("PIC16F84");
  ASSERT_NE(page, nullptr);
  TXHexEditView* view = page->HexView();
  EXPECT_TRUE(Command()->isEnabled());
  EXPECT_FALSE(Command()->isChecked());
  EXPECT_EQ(view->WordBytes(), 1);
  EXPECT_TRUE(view->ContextMenu()->actions().contains(Command()));
  ClickFrameButton(page, "Read"); // the blank part
  ASSERT_EQ(Buf(page).GetByte(0), 0xFF);
  ASSERT_EQ(Buf(page).GetByte(1), 0x3F);
  const int byteCellWidth = view->Layout().Metrics.DataWidth;

  Command()->trigger();
  EXPECT_TRUE(Command()->isChecked());
  EXPECT_TRUE(page->WordViewChosen());
  ASSERT_EQ(view->WordBytes(), 2);
  const THexLayout& l = view->Layout();
  EXPECT_EQ(l.DataCells(), 8) << "16 bytes a row are eight words";
  EXPECT_EQ(l.Metrics.DataWidth, 2 * byteCellWidth) << "a cell holds four digits";
  EXPECT_EQ(Cell(page, 0), "3FFF");
  EXPECT_EQ(Cell(page, 1), "3FFF");

  ClickDataCell(page, 5); // the third word
  EXPECT_EQ(Buf(page).CaretOffset(), 4);
  Type(view, "2345");
  EXPECT_EQ(Buf(page).GetByte(4), 0x45);
  EXPECT_EQ(Buf(page).GetByte(5), 0x23);
  EXPECT_EQ(Cell(page, 4), "2345");
  EXPECT_EQ(Buf(page).CaretOffset(), 6) << "on to the next word";
  EXPECT_TRUE(page->ModifiedList.Contains(4));
  EXPECT_TRUE(page->ModifiedList.Contains(5));
  PressKey(view, Qt::Key_Left);
  EXPECT_EQ(Buf(page).CaretOffset(), 4);
  Form->QtAction("UndoAction")->trigger();
  EXPECT_EQ(Cell(page, 4), "0234") << "one step a digit";

  // The find bar searches the buffer's bytes: the word 0234h is 34 02.
  Buf(page).SetCaretOffset(0);
  Form->QtAction("FindBarAction")->trigger();
  Type(page->FindEdit(), "34 02");
  Form->QtAction("NextAction")->trigger();
  int32_t first = 0, last = 0;
  ASSERT_TRUE(Buf(page).NormalisedSelection(first, last));
  EXPECT_EQ(first, 4);
  EXPECT_EQ(last, 5);
  EXPECT_EQ(view->WordBytes(), 2);

  Form->resize(1024, 768);
  Form->show();
  Pump();
  SaveScreenshot(Form.get(), "programmerpage_wordview_1024");
  Form->resize(1600, 1000);
  Pump();
  SaveScreenshot(Form.get(), "programmerpage_wordview_1600");
  EXPECT_GE(view->viewport()->width(), l.RowWidth()) << "a whole row shows at 1600";

  Command()->trigger();
  EXPECT_EQ(view->WordBytes(), 1);
  EXPECT_EQ(Cell(page, 4), "34");
  EXPECT_FALSE(Command()->isChecked());
}

// The command follows what the device says: a byte-organised part shows
// bytes (and the choice comes back with a word part), an AVR shows words for
// its flash only, and another page kind has no word view at all.
TEST_F(WordView, TheDeviceDecidesWhereWordsShow) {
  THepPage* page = PageShowing("PIC16F84");
  ASSERT_NE(page, nullptr);
  Command()->trigger();
  ASSERT_EQ(page->HexView()->WordBytes(), 2);

  page->AllDevicesButton()->click();
  Pump();
  ChooseInGroupList(page, "24C02");
  ASSERT_EQ(page->Device->Name, "24C02");
  EXPECT_FALSE(Command()->isEnabled());
  EXPECT_FALSE(Command()->isChecked());
  EXPECT_EQ(page->HexView()->WordBytes(), 1);

  page->AllDevicesButton()->click();
  Pump();
  ChooseInGroupList(page, "PIC16F84");
  EXPECT_TRUE(Command()->isChecked()) << "the page's choice returns";
  EXPECT_EQ(page->HexView()->WordBytes(), 2);

  // An AVR: its EEPROM is bytes, its flash words, low byte first.
  page->AllDevicesButton()->click();
  Pump();
  ChooseInGroupList(page, "ATmega8");
  TPanelView* panel = page->PanelView(TAtmelFrame1::KindName);
  ASSERT_NE(panel, nullptr);
  auto* flash = panel->findChild<QRadioButton*>(QStringLiteral("ProgramMemoryRadio"));
  auto* eeprom = panel->findChild<QRadioButton*>(QStringLiteral("EEPROMRadio"));
  ASSERT_NE(flash, nullptr);
  ASSERT_NE(eeprom, nullptr);
  eeprom->click();
  Pump();
  EXPECT_FALSE(Command()->isEnabled());
  EXPECT_EQ(page->HexView()->WordBytes(), 1);
  flash->click();
  Pump();
  EXPECT_TRUE(Command()->isEnabled());
  EXPECT_TRUE(Command()->isChecked());
  EXPECT_EQ(page->HexView()->WordBytes(), 2);
  EXPECT_TRUE(page->HexView()->CellFormat().WordLowFirst);

  // Another page kind in front: nothing to toggle.
  ASSERT_NE(Form->NewPage(TPageKind::Text), nullptr);
  Pump();
  EXPECT_FALSE(Command()->isEnabled());
  EXPECT_FALSE(Command()->isChecked());
  Form->PageControl()->setCurrentWidget(page);
  Pump();
  EXPECT_TRUE(Command()->isEnabled());
  EXPECT_TRUE(Command()->isChecked());
}

// An x16 Microwire memory holds its words high byte first, as it shifts
// them: a word typed in the word view reads back from the part as typed.
TEST_F(WordView, AnX16MicrowireMemoryShowsItsWordsHighByteFirst) {
  THepPage* page = PageShowing("93C46 x16");
  ASSERT_NE(page, nullptr);
  Command()->trigger();
  ASSERT_EQ(page->HexView()->WordBytes(), 2);
  EXPECT_FALSE(page->HexView()->CellFormat().WordLowFirst);
  Buf(page).SetCaretOffset(0);
  Type(page->HexView(), "1234");
  EXPECT_EQ(Buf(page).GetByte(0), 0x12);
  EXPECT_EQ(Buf(page).GetByte(1), 0x34);
  Answers = {TAnswer::Yes};
  ClickFrameButton(page, "Program");
  ASSERT_GE(Lines().size(), 2);
  EXPECT_TRUE(Lines()[Lines().size() - 2].startsWith("Programming: Success"))
      << Lines()[Lines().size() - 2].toStdString();
  Buf(page).SetByte(0, 0);
  Buf(page).SetByte(1, 0);
  ClickFrameButton(page, "Read");
  EXPECT_EQ(Cell(page, 0), "1234");
}

} // namespace

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "editor/crc32.h"
#include "editor/statuspanel.h"
#include "editor/ui/replaceform.h"
#include "editor/ui/xhexeditview.h"
#include "pagefixture.h"

namespace {

class StatusAndFind : public TProgrammerPageTest {
protected:
  THepPage* PageHolding(const std::vector<std::uint8_t>& bytes) {
    THepPage* page = NewPage();
    if (!page) return nullptr;
    TXHexEdit& e = page->HexView()->Buffer();
    e.NewData("Untited1", static_cast<int32_t>(bytes.size()) - 1);
    std::copy(bytes.begin(), bytes.end(), e.Data());
    e.SetCaretOffset(0);
    page->RefreshStatusPanel();
    return page;
  }
  static TXHexEdit& Buf(THepPage* page) { return page->HexView()->Buffer(); }
  static void Select(THepPage* page, int32_t first, int32_t last) {
    Buf(page).SetCaretOffset(first);
    Buf(page).SetSelection(true, first, last);
  }
  void Trigger(const char* action) { Form->QtAction(action)->trigger(); }

  // An edit's text without its mask's notation letter ("12h" -> "12").
  static std::string Unmasked(const QLineEdit* edit) {
    QString text = edit->text();
    if (text.endsWith(QLatin1Char('h'))) text.chop(1);
    return text.trimmed().toStdString();
  }
  // The fields show what the buffer holds now, the CRC included.
  static void ExpectCurrent(THepPage* page) {
    TXHexEdit& e = Buf(page);
    const TStatusPanel::TTexts t = TStatusPanel::Texts(e, page->HexView()->OffsetMode());
    EXPECT_EQ(Unmasked(page->OffsetEdit()), t.Offset);
    EXPECT_EQ(Unmasked(page->DataEdit()), t.Data);
    EXPECT_EQ(page->SizeEdit()->text().toStdString(),
              TStatusPanel::SizeText(e.DataSize(), TStatusPanel::SizeMode));
    uint32_t crc = Crc32Start;
    UpdateCrc32(e.Data(), static_cast<size_t>(e.DataSize()), crc);
    EXPECT_EQ(page->CrcEdit()->text().toStdString(), Crc32Text(crc));
    EXPECT_LE(e.CaretOffset(), e.DataSize());
  }
};

TEST_F(StatusAndFind, StatusFieldsFollowEveryEditingCommand) {
  THepPage* page = PageHolding({0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17});
  ASSERT_NE(page, nullptr);
  page->Button("CrcBtn")->click();
  ExpectCurrent(page);

  struct TStep {
    const char* Name;
    std::function<void()> Run;
  } steps[] = {
      {"fill 00h", [&] { Select(page, 0, 1), Trigger("Fill00hAction"); }},
      {"fill FFh", [&] { Select(page, 2, 3), Trigger("FillFFhAction"); }},
      {"swap bytes", [&] { Select(page, 4, 7), Trigger("SwapBytesAction"); }},
      {"delete", [&] { Select(page, 5, 7), Trigger("DeleteAction"); }},
      {"undo", [&] { Trigger("UndoAction"); }},
      {"redo", [&] { Trigger("RedoAction"); }},
      {"fill counter", [&] { Select(page, 0, 4), Trigger("FillCounterAction"); }},
      {"failed search",
       [&] {
         Buf(page).SetCaretOffset(1);
         Type(page->FindEdit(), "AA BB");
         Trigger("NextAction");
       }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.Name);
    step.Run();
    ExpectCurrent(page);
  }
  // A search that finds nothing leaves the caret on its byte.
  EXPECT_EQ(Buf(page).CaretOffset(), 1);
  EXPECT_EQ(Unmasked(page->DataEdit()), "01");

  // Emptied: no offset or data, a size of 0.
  Trigger("SelectAllAction");
  Trigger("DeleteAction");
  ASSERT_EQ(Buf(page).DataSize(), 0);
  ExpectCurrent(page);
  EXPECT_EQ(page->SizeEdit()->text(), "000000h");
  Trigger("UndoAction");
  EXPECT_EQ(Buf(page).DataSize(), 5);
  ExpectCurrent(page);
}

TEST_F(StatusAndFind, CtrlFOpensTheFindBarAndEnterFindsTheNextMatch) {
  THepPage* page = PageHolding({0x00, 0x12, 0x34, 0x00, 0x12, 0x34});
  ASSERT_NE(page, nullptr);
  Form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  page->HexView()->setFocus();
  ASSERT_TRUE(page->FindBar()->isHidden());

  QTest::keyClick(page->HexView(), Qt::Key_F, Qt::ControlModifier);
  EXPECT_FALSE(page->FindBar()->isHidden());
  EXPECT_TRUE(Form->QtAction("FindBarAction")->isChecked());
  EXPECT_TRUE(page->FindEdit()->hasFocus());
  // A second Ctrl+F keeps it open.
  QTest::keyClick(page->FindEdit(), Qt::Key_F, Qt::ControlModifier);
  EXPECT_FALSE(page->FindBar()->isHidden());

  Type(page->FindEdit(), "12 34");
  int32_t first = -1, last = -1;
  for (int32_t expected : {1, 4}) {
    PressKey(page->FindEdit(), Qt::Key_Return);
    ASSERT_TRUE(Buf(page).NormalisedSelection(first, last));
    EXPECT_EQ(first, expected);
    EXPECT_EQ(Unmasked(page->OffsetEdit()), "00000" + std::to_string(expected));
  }
  // Past the last match: the warning, and the caret stays on that match.
  Asked.clear();
  PressKey(page->FindEdit(), Qt::Key_Return);
  EXPECT_TRUE(Asked.empty()) << "no modal box while the find bar is open";
  EXPECT_EQ(page->FindStatus()->text(), "String or Hex Data not Found");
  EXPECT_EQ(Buf(page).CaretOffset(), 4);
  EXPECT_TRUE(page->FindEdit()->hasFocus());
}

TEST_F(StatusAndFind, TheReplaceDialogReportsItsCountAndShowsItsMode) {
  THepPage* page = PageHolding({0x41, 0x61, 0x42, 0x41, 0x41});
  ASSERT_NE(page, nullptr);
  TReplaceForm1& dialog = ReplaceForm();
  dialog.PromptBox->setChecked(false);
  dialog.ExecHook = [](QDialog&) { return int(QDialog::Accepted); };
  struct {
    const char* Find;
    const char* Message;
  } cases[] = {{"41 ", "3 replacements made"},
               {"5A ", "1 replacement made"},
               {"77 ", "0 replacements made"}};
  dialog.SetHexMode(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Find);
    dialog.FindEdit->setText(c.Find);
    dialog.ReplaceEdit->setText(c.Find == std::string("41 ") ? "5A " : "42 ");
    if (c.Find == std::string("5A ")) Select(page, 0, 0);
    if (c.Find == std::string("5A ")) dialog.RangeBtn->setChecked(true);
    Form->QtAction("ReplaceFormAction")->trigger();
    dialog.GlobalBtn->setChecked(true);
    EXPECT_EQ(Lines().last(), c.Message);
  }
  dialog.ExecHook = nullptr;
  dialog.PromptBox->setChecked(true);

  // The mode button is a switch: checked in hex mode, its caption the mode.
  EXPECT_TRUE(dialog.ModeBtn->isCheckable());
  EXPECT_TRUE(dialog.ModeBtn->isChecked());
  dialog.ModeBtn->click();
  EXPECT_FALSE(dialog.ModeBtn->isChecked());
  EXPECT_EQ(dialog.ModeBtn->text(), "Text");
  dialog.ModeBtn->click();
  EXPECT_EQ(dialog.ModeBtn->text(), "Hex");
}

} // namespace

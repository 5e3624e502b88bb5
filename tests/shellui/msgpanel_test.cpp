#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QScrollBar>
#include <QThread>

#include "shell/ui/msgpanel.h"
#include "shell/ui/msgsview.h"
#include "shelluifixture.h"

namespace {

void Key(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(widget, &press);
}

void Click(TMsgsView* view, int line, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  const QPointF at(10, (line - static_cast<int>(view->FirstVisibleLine())) * view->RowHeight() +
                           view->RowHeight() / 2);
  QMouseEvent press(QEvent::MouseButtonPress, at, view->viewport()->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, modifiers);
  QApplication::sendEvent(view->viewport(), &press);
}

bool LastLineInView(TMsgsView* view, std::size_t count) {
  const std::size_t first = view->FirstVisibleLine();
  return first < count && count - 1 < first + static_cast<std::size_t>(view->PageLines());
}

} // namespace

TEST_F(TMainFormTest, AddMessageSelectsExactlyTheNewLastLine) {
  TMsgsPanel* panel = Form->MsgsPanel();
  EXPECT_EQ(panel->windowTitle(), "Messages");
  TServicesScope scope(*Form);
  const char* lines[] = {"USB Module Connected, a rather long first line of the panel", "ab", "",
                         "Reading: Success  Device: 24C02"};
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    Services().AddMessage(line);
    EXPECT_EQ(panel->SelectedText(), line);
    EXPECT_EQ(panel->MsgsMemo()->SelectionFirst(), panel->LineCount() - 1);
    EXPECT_EQ(panel->MsgsMemo()->SelectionLast(), panel->LineCount() - 1);
  }
  EXPECT_EQ(panel->Lines().size(), 4);
  // A text with line breaks makes several lines; the last one is selected.
  Services().AddMessage("Compile error\rline 3: unknown identifier");
  EXPECT_EQ(panel->Lines().mid(4), (QStringList{"Compile error", "line 3: unknown identifier"}));
  EXPECT_EQ(panel->SelectedText(), "line 3: unknown identifier");
  Screenshot(Form.get(), "msgpanel_lines");
}

TEST_F(TMainFormTest, ReplaceLastMessageOverwritesOnlyAnExistingLineAndKeepsTheSelection) {
  TMsgsPanel* panel = Form->MsgsPanel();
  panel->ReplaceLastMessage("nothing to replace");
  EXPECT_TRUE(panel->Lines().isEmpty());
  EXPECT_FALSE(panel->MsgsMemo()->HasSelection());

  panel->AddMessage("first");
  panel->AddMessage("Erasing 10%");
  panel->ReplaceLastMessage("Erasing 100%");
  EXPECT_EQ(panel->Lines(), (QStringList{"first", "Erasing 100%"}));
  EXPECT_EQ(panel->SelectedText(), "Erasing 100%");

  panel->MsgsMemo()->SelectLines(0, 0);
  panel->ReplaceLastMessage("Erasing: Success");
  EXPECT_EQ(panel->SelectedText(), "first");
}

TEST_F(TMainFormTest, ClearAndTheMessagesToggleKeepWhatTheyShould) {
  TMsgsPanel* panel = Form->MsgsPanel();
  QAction* show = Form->QtAction("ShowMsgsAction");
  panel->AddMessage("one");
  panel->AddMessage("two");

  EXPECT_TRUE(show->isChecked());
  show->trigger();
  EXPECT_TRUE(panel->isHidden());
  EXPECT_FALSE(show->isChecked());
  show->trigger();
  EXPECT_FALSE(panel->isHidden());
  EXPECT_TRUE(show->isChecked());
  EXPECT_EQ(panel->Lines(), (QStringList{"one", "two"}));

  Form->QtAction("ClearMsgsAction")->trigger();
  EXPECT_TRUE(panel->Lines().isEmpty());
  EXPECT_EQ(panel->SelectedText(), "");
  panel->AddMessage("three");
  EXPECT_EQ(panel->Lines(), QStringList{"three"});
}

TEST_F(TMainFormTest, SelectionStaysVisibleWithoutFocus) {
  const QPalette palette = Form->MsgsPanel()->MsgsMemo()->palette();
  EXPECT_EQ(palette.color(QPalette::Inactive, QPalette::Highlight),
            palette.color(QPalette::Active, QPalette::Highlight));
  EXPECT_NE(palette.color(QPalette::Inactive, QPalette::Highlight),
            palette.color(QPalette::Inactive, QPalette::Base));
}

// A verify that finds every byte different: the lines are kept, shown together
// at the flush with the last one in view, and Clear gives their memory back.
TEST_F(TMainFormTest, AFloodOfLinesIsShownAtTheFlushAndClearFreesIt) {
  TMsgsPanel* panel = Form->MsgsPanel();
  TMsgsView* view = panel->MsgsMemo();
  TServicesScope scope(*Form);
  constexpr int Count = 200000;
  for (int i = 0; i < Count; ++i) {
    Services().AddMessage("Verify Error [" + std::to_string(i) + "] = 00 read FF");
    if (i % 64 == 63) Services().ProcessMessages();
  }
  ASSERT_EQ(panel->LineCount(), std::size_t{Count});
  EXPECT_EQ(panel->SelectedText(), "Verify Error [199999] = 00 read FF");
  panel->Flush();
  EXPECT_FALSE(view->FlushPending());
  EXPECT_TRUE(LastLineInView(view, Count));
  EXPECT_EQ(view->verticalScrollBar()->maximum(), Count - view->PageLines());
  Screenshot(Form.get(), "msgpanel_flood");

  EXPECT_GT(panel->MessageLog().BytesHeld(), std::size_t{Count} * 30);
  Form->ClearMessages();
  EXPECT_EQ(panel->MessageLog().BytesHeld(), 0u);
  EXPECT_EQ(view->verticalScrollBar()->maximum(), 0);
}

TEST_F(TMainFormTest, NewLinesReachTheScreenOnTheirOwnWithinATick) {
  TMsgsPanel* panel = Form->MsgsPanel();
  TMsgsView* view = panel->MsgsMemo();
  for (int i = 0; i < 500; ++i)
    panel->AddMessage("line " + std::to_string(i));
  EXPECT_TRUE(view->FlushPending());
  for (int i = 0; i < 100 && view->FlushPending(); ++i) {
    QThread::msleep(5);
    QApplication::processEvents();
  }
  EXPECT_FALSE(view->FlushPending());
  EXPECT_TRUE(LastLineInView(view, 500));
}

TEST_F(TMainFormTest, LinesAreSelectedWithMouseAndKeysAndCopied) {
  TMsgsPanel* panel = Form->MsgsPanel();
  TMsgsView* view = panel->MsgsMemo();
  for (const char* line : {"zero", "one", "two", "three", "four"})
    panel->AddMessage(line);
  panel->Flush();
  view->verticalScrollBar()->setValue(0);

  Click(view, 1);
  EXPECT_EQ(panel->SelectedText(), "one");
  Click(view, 3, Qt::ShiftModifier);
  EXPECT_EQ(panel->SelectedText(), "one\ntwo\nthree");
  Key(view, Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(panel->SelectedText(), "one\ntwo\nthree\nfour");
  Key(view, Qt::Key_Up);
  EXPECT_EQ(panel->SelectedText(), "three");
  Key(view, Qt::Key_Home, Qt::ShiftModifier);
  EXPECT_EQ(panel->SelectedText(), "zero\none\ntwo\nthree");
  Key(view, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "zero\none\ntwo\nthree");
  Key(view, Qt::Key_End);
  EXPECT_EQ(panel->SelectedText(), "four");
  Key(view, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(panel->SelectedText(), "zero\none\ntwo\nthree\nfour");
  // A click below the last line picks the last line.
  Click(view, 40);
  EXPECT_EQ(panel->SelectedText(), "four");
}

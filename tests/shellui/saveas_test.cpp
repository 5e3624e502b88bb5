#include <QFileDialog>
#include <QFileInfo>
#include <QScreen>
#include <QTemporaryDir>
#include <algorithm>

#include "shell/ui/txtform.h"
#include "shelluifixture.h"

namespace {

// Save As is Qt's own file dialog at the size it chooses, not one forced on it.
TEST_F(TMainFormTest, SaveAsIsQtsFileDialogAtItsOwnSize) {
  Form->RegisterPageKind(TPageKind::Text, [](TMainForm& m) { return new TTextPage(m); });
  ASSERT_NE(Form->NewPage(TPageKind::Text), nullptr);
  const bool shown = WithModalDialog(Form->QtAction("SaveAsAction"), [this](QWidget* widget) {
    auto* dialog = qobject_cast<QFileDialog*>(widget);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->windowTitle(), "Save As");
    // Resizable, and no smaller than it wants to be.
    EXPECT_NE(dialog->minimumSize(), dialog->maximumSize());
    EXPECT_GE(dialog->width(), dialog->minimumSizeHint().width());
    EXPECT_GE(dialog->height(), dialog->minimumSizeHint().height());
    // Large enough for the size and date columns, never larger than the screen.
    const QRect screen = dialog->screen()->availableGeometry();
    EXPECT_GE(dialog->width(), std::min(860, screen.width() - 40));
    EXPECT_LE(dialog->width(), screen.width());
    EXPECT_LE(dialog->height(), screen.height());
    Screenshot(dialog, "save_as_dialog");
  });
  EXPECT_TRUE(shown);
}

// A name typed without an extension takes the extension of the filter the
// dialog ended on.
TEST_F(TMainFormTest, SaveAsAddsTheChosenFiltersExtension) {
  Form->RegisterPageKind(TPageKind::Text, [](TMainForm& m) { return new TTextPage(m); });
  auto* page = Form->NewPage(TPageKind::Text);
  ASSERT_NE(page, nullptr);
  // The dialog reports the filter it ended on.
  const bool shown = WithModalDialog(Form->QtAction("SaveAsAction"), [&](QWidget* widget) {
    auto* dialog = qobject_cast<QFileDialog*>(widget);
    ASSERT_NE(dialog, nullptr);
    dialog->selectNameFilter(QStringLiteral("Rich Text Format files (*.rtf)"));
  });
  EXPECT_TRUE(shown);
  EXPECT_EQ(page->SaveFilterIndex, 1);

  QTemporaryDir dir;
  page->AskSaveName = [&](const QString&, const QString&, const QString&) {
    page->SaveFilterIndex = 1;
    return dir.filePath(QStringLiteral("notes"));
  };
  Form->QtAction("SaveAsAction")->trigger();
  EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("notes.rtf"))));
  EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("notes"))));
}

} // namespace

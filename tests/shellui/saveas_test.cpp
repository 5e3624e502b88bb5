#include <QFileDialog>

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
    Screenshot(dialog, "save_as_dialog");
  });
  EXPECT_TRUE(shown);
}

} // namespace

#include <QLabel>
#include <QListWidget>
#include <QTextEdit>

#include "shell/aboutlist.h"
#include "shell/appversion.h"
#include "shell/ui/about.h"
#include "shelluifixture.h"

namespace {

TEST(AboutBox, ComponentListShowsNamesAndTheSelectedDescription) {
  TestApp();
  AboutComponents().Add("Script engine 3.0", "Byte-code compiler and executor");
  AboutComponents().Add("USB backend", "Talks to the programmer module");
  TAboutBox box;
  box.Prepare();
  // The build system's version: 1.1, the build numbered by the build.
  EXPECT_EQ(box.VersionLabel()->text().toStdString(), AboutVersionText(ProgramVersion));
  EXPECT_TRUE(box.VersionLabel()->text().startsWith("Version 1.1 Build "));
  // The toolkit joins the subsystems' entries; no box is left blank.
  ASSERT_EQ(box.ComponentList()->count(), 3);
  EXPECT_EQ(box.ComponentList()->item(0)->text(), "Script engine 3.0");
  EXPECT_EQ(box.ComponentList()->item(2)->text(), QString("Qt ") + qVersion());
  EXPECT_TRUE(box.DescriptionMemo()->toPlainText().isEmpty());
  EXPECT_FALSE(box.DescriptionMemo()->placeholderText().isEmpty());
  box.ComponentList()->setCurrentRow(1);
  EXPECT_EQ(box.DescriptionMemo()->toPlainText(), "Talks to the programmer module");
  box.show();
  QDir().mkpath(QStringLiteral(KV_SCREENS_DIR));
  box.grab().save(QStringLiteral(KV_SCREENS_DIR "/about.png"));
  // Opening the box again clears the memo.
  box.Prepare();
  EXPECT_TRUE(box.DescriptionMemo()->toPlainText().isEmpty());
}

} // namespace

#include <QFontInfo>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QPushButton>
#include <QScreen>
#include <QLabel>
#include <QMenu>
#include <QProcess>

#include "gui/guisession.h"
#include "gui/virtualmenu.h"
#include "shelluifixture.h"
#include "sim/virtualsocket.h"

namespace {

// The --fault help of kvprog-cli, from "FAULT is" to the next option.
QString CliFaultHelp() {
  QProcess cli;
  cli.start(QStringLiteral(KVPROG_CLI), {QStringLiteral("--help")});
  cli.waitForFinished(20000);
  const QString help = QString::fromUtf8(cli.readAllStandardOutput());
  const auto from = help.indexOf(QStringLiteral("FAULT is"));
  const auto to = help.indexOf(QStringLiteral("--target-osc"), from);
  return from < 0 || to < 0 ? QString() : help.mid(from, to - from).simplified();
}

TEST_F(TMainFormTest, FaultHelpListsWhatTheCommandLineListsInAFixedFont) {
  TServicesScope scope(*Form);
  Form->AnswerQuestion = [](const std::string&, const std::string&, bool) { return TAnswer::No; };
  TGuiSession session(true);
  AddVirtualModuleMenu(*Form, session);
  QMenu* menu = Form->FindMenu("&Virtual Module");
  ASSERT_NE(menu, nullptr);
  QAction* inject = nullptr;
  for (QAction* a : menu->actions())
    if (a->text() == "Inject &Fault...") inject = a;
  ASSERT_NE(inject, nullptr);

  const QString cli = CliFaultHelp();
  ASSERT_TRUE(cli.contains("part:NAME")) << cli.toStdString();
  const bool shown = WithModalDialog(inject, [&](QWidget* dialog) {
    auto* label = dialog->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->text().simplified().contains(cli)) << label->text().toStdString();
    EXPECT_TRUE(QFontInfo(label->font()).fixedPitch());
    // The long help scrolls: the window and its buttons fit the screen.
    const QRect screen = dialog->screen()->availableGeometry();
    EXPECT_LE(dialog->width(), screen.width());
    EXPECT_LE(dialog->height(), screen.height());
    auto* box = dialog->findChild<QDialogButtonBox*>();
    ASSERT_NE(box, nullptr);
    QPushButton* cancel = box->button(QDialogButtonBox::Cancel);
    ASSERT_NE(cancel, nullptr);
    EXPECT_TRUE(dialog->rect().contains(QRect(cancel->mapTo(dialog, QPoint(0, 0)), cancel->size())));
    Screenshot(dialog, "virtual_inject_fault");
  });
  EXPECT_TRUE(shown);
}

TEST_F(TMainFormTest, PartFaultsListedInTheHelpReachThePartInTheSocket) {
  TServicesScope scope(*Form);
  TGuiSession session(true);
  std::string error;
  EXPECT_FALSE(session.AddFault("part:nostick", error));
  EXPECT_EQ(error, "no part in the socket");

  TSocketPartDesc part;
  part.ClassCode = "i2cn";
  part.Name = "24C02";
  part.Capacity = 256;
  part.AddressBits = 8;
  part.Slave = 0xA0;
  part.WriteUs = 5000;
  ASSERT_TRUE(session.InsertPart(part, error)) << error;
  error.clear();
  EXPECT_TRUE(session.AddFault("part:nostick", error)) << error;
  EXPECT_FALSE(session.AddFault("part:melted", error));
  EXPECT_NE(error.find("melted"), std::string::npos) << error;
  // The module's own faults still go to the module.
  EXPECT_TRUE(session.AddFault("noreply@1", error)) << error;
}

} // namespace

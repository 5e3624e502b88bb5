#include "virtualmenu.h"

#include <QActionGroup>
#include <QFontDatabase>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>

#include "guisession.h"
#include "shell/ui/actionicons.h"
#include "shell/ui/fitwindow.h"
#include "shell/ui/mainwin.h"
#include "sim/fault.h"
#include "sim/pinmodel.h"
#include "sim/signalsource.h"
#include "sim/virtualmodule.h"
#include "sim/virtualsocket.h"
#include "tools/ui/selftestform.h"

namespace {

const TPersonality Personalities[] = {TPersonality::Blank,  TPersonality::KvBootOld,
                                      TPersonality::KvBoot, TPersonality::KvSpOld,
                                      TPersonality::KvSp,   TPersonality::OtherMaker};

// Asks for one line under a grammar help; the help's columns line up only in
// a fixed-width font, and its long lines scroll rather than widen the window
// past the screen. Empty when cancelled.
QString AskWithGrammar(QWidget* parent, const QString& title, const QString& grammar) {
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("GrammarDialog"));
  dialog.setWindowTitle(title);
  auto* column = new QVBoxLayout(&dialog);
  auto* label = new QLabel(grammar);
  label->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  label->setMargin(6);
  auto* scroll = new QScrollArea(&dialog);
  scroll->setWidget(label);
  column->addWidget(scroll, 1);
  auto* edit = new QLineEdit(&dialog);
  edit->setObjectName(QStringLiteral("GrammarEdit"));
  column->addWidget(edit);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  column->addWidget(buttons);
  // As large as the help wants, never larger than the screen holds.
  const int frame = 2 * scroll->frameWidth() + scroll->verticalScrollBar()->sizeHint().width() + 24;
  dialog.resize(label->sizeHint().width() + frame,
                label->sizeHint().height() + edit->sizeHint().height() +
                    buttons->sizeHint().height() + frame + 24);
  FitToScreen(dialog);
  edit->setFocus();
  return dialog.exec() == QDialog::Accepted ? edit->text().trimmed() : QString();
}

} // namespace

std::string VirtualFaultHelp() {
  return std::string(FaultGrammar) + SocketFaultHelp();
}

void FitVirtualJumper(TMainForm& mainForm, bool closed) {
  auto* jumper = mainForm.findChild<QAction*>(QStringLiteral("VirtualJumperAction"));
  if (!jumper || jumper->isChecked() == closed) return;
  jumper->setChecked(closed);
  mainForm.AddMessage(closed ? "Virtual module: jumper J1 closed (5 V) for the part"
                             : "Virtual module: jumper J1 opened (3.3 V) for the part");
}

void AddVirtualModuleMenu(TMainForm& mainForm, TGuiSession& session) {
  QMenu* menu = mainForm.AddExtraMenu(QStringLiteral("&Virtual Module"));
  menu->setObjectName(QStringLiteral("VirtualModuleMenu"));
  auto say = [&mainForm](const std::string& text) { mainForm.AddMessage(text); };

  QAction* plug = menu->addAction(NamedIcon(QStringLiteral("kvprog-plug")),
                                  QStringLiteral("&Plug In"), &mainForm, [&session, say] {
                                    std::string error;
                                    if (!session.Plug(error)) say(error);
                                    session.Poll();
                                  });
  plug->setObjectName(QStringLiteral("VirtualPlugAction"));
  QAction* unplug = menu->addAction(NamedIcon(QStringLiteral("kvprog-unplug")),
                                    QStringLiteral("&Unplug"), &mainForm, [&session, say] {
                                      std::string error;
                                      if (!session.Unplug(error)) say(error);
                                      session.Poll();
                                    });
  unplug->setObjectName(QStringLiteral("VirtualUnplugAction"));
  // A fault may pull the module out mid-transfer, so the state is read each
  // time the menu opens.
  auto showPlugState = [&session, plug, unplug] {
    plug->setEnabled(!session.Plugged());
    unplug->setEnabled(session.Plugged());
  };
  QObject::connect(menu, &QMenu::aboutToShow, &mainForm, showPlugState);
  QObject::connect(plug, &QAction::triggered, &mainForm, showPlugState);
  QObject::connect(unplug, &QAction::triggered, &mainForm, showPlugState);
  showPlugState();

  const QIcon moduleIcon = NamedIcon(QStringLiteral("kvprog-module"));
  QMenu* personality = menu->addMenu(moduleIcon, QStringLiteral("P&ersonality"));
  auto* group = new QActionGroup(personality);
  for (TPersonality p : Personalities) {
    QAction* action = personality->addAction(moduleIcon, QString::fromUtf8(PersonalityName(p)));
    action->setCheckable(true);
    action->setIconVisibleInMenu(false); // the choice's mark goes where the icon would
    action->setChecked(p == session.Personality());
    group->addAction(action);
    QObject::connect(action, &QAction::triggered, &mainForm, [&session, p] {
      session.SetPersonality(p);
      session.Poll();
    });
  }

  menu->addSeparator();
  menu->addAction(NamedIcon(QStringLiteral("kvprog-fault")), QStringLiteral("Inject &Fault..."),
                  &mainForm, [&mainForm, &session, say] {
                    const QString text = AskWithGrammar(&mainForm, QStringLiteral("Inject Fault"),
                                                        QString::fromStdString(VirtualFaultHelp()));
                    if (text.isEmpty()) return;
                    std::string error;
                    if (session.AddFault(text.toStdString(), error))
                      say("Virtual module: fault " + text.toStdString());
                    else
                      say("Virtual module: " + error);
                  });
  menu->addAction(NamedIcon(QStringLiteral("edit-clear")), QStringLiteral("&Clear Faults"),
                  &mainForm, [&session, say] {
                    session.ClearFaults();
                    say("Virtual module: faults cleared");
                  });

  menu->addSeparator();
  // What the scope input sees, and the jumper the self-test asks to close and open.
  menu->addAction(NamedIcon(QStringLiteral("kvprog-signal")), QStringLiteral("Scope &Signal..."),
                  &mainForm, [&mainForm, &session, say] {
                    if (!session.Module()) return;
                    const QString text = AskWithGrammar(&mainForm, QStringLiteral("Scope Signal"),
                                                        QString::fromUtf8(SignalGrammar));
                    if (text.isEmpty()) return;
                    std::string error;
                    if (ParseSignal(text.toStdString(), session.Module()->Signal(), error))
                      say("Virtual module: scope signal " + text.toStdString());
                    else
                      say("Virtual module: " + error);
                  });
  QAction* jumper = menu->addAction(NamedIcon(QStringLiteral("kvprog-jumper")),
                                    QStringLiteral("Jumper J&1 Closed (5 V)"));
  jumper->setCheckable(true);
  jumper->setIconVisibleInMenu(false);
  jumper->setChecked(true);
  jumper->setObjectName(QStringLiteral("VirtualJumperAction"));
  QObject::connect(jumper, &QAction::toggled, &mainForm, [&session](bool closed) {
    if (session.Module()) session.Module()->Pins().SetJumperJ1(closed);
  });
  // The self-test's window is modal: its prompts offer the jumper themselves.
  QPointer<QAction> held(jumper);
  TSelfTestForm::VirtualJumper.Closed = [held] { return held && held->isChecked(); };
  TSelfTestForm::VirtualJumper.Set = [held](bool closed) {
    if (held) held->setChecked(closed);
  };
  QObject::connect(jumper, &QObject::destroyed, [] { TSelfTestForm::VirtualJumper = {}; });
}

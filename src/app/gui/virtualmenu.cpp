#include "virtualmenu.h"

#include <QActionGroup>
#include <QInputDialog>
#include <QMenu>

#include "guisession.h"
#include "shell/ui/mainwin.h"
#include "sim/fault.h"
#include "sim/pinmodel.h"
#include "sim/signalsource.h"
#include "sim/virtualmodule.h"

namespace {

const TPersonality Personalities[] = {TPersonality::Blank,  TPersonality::KvBootOld,
                                      TPersonality::KvBoot, TPersonality::KvSpOld,
                                      TPersonality::KvSp,   TPersonality::OtherMaker};

} // namespace

void AddVirtualModuleMenu(TMainForm& mainForm, TGuiSession& session) {
  QMenu* menu = mainForm.AddExtraMenu(QStringLiteral("&Virtual Module"));
  menu->setObjectName(QStringLiteral("VirtualModuleMenu"));
  auto say = [&mainForm](const std::string& text) { mainForm.AddMessage(text); };

  QAction* plug = menu->addAction(QStringLiteral("&Plug In"), &mainForm, [&session, say] {
    std::string error;
    if (!session.Plug(error)) say(error);
    session.Poll();
  });
  plug->setObjectName(QStringLiteral("VirtualPlugAction"));
  QAction* unplug = menu->addAction(QStringLiteral("&Unplug"), &mainForm, [&session, say] {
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

  QMenu* personality = menu->addMenu(QStringLiteral("P&ersonality"));
  auto* group = new QActionGroup(personality);
  for (TPersonality p : Personalities) {
    QAction* action = personality->addAction(QString::fromUtf8(PersonalityName(p)));
    action->setCheckable(true);
    action->setChecked(p == session.Personality());
    group->addAction(action);
    QObject::connect(action, &QAction::triggered, &mainForm, [&session, p] {
      session.SetPersonality(p);
      session.Poll();
    });
  }

  menu->addSeparator();
  menu->addAction(QStringLiteral("Inject &Fault..."), &mainForm, [&mainForm, &session, say] {
    bool ok = false;
    const QString text =
        QInputDialog::getText(&mainForm, QStringLiteral("Inject Fault"),
                              QString::fromUtf8(FaultGrammar), QLineEdit::Normal, {}, &ok);
    if (!ok || text.trimmed().isEmpty()) return;
    std::string error;
    if (session.AddFault(text.trimmed().toStdString(), error))
      say("Virtual module: fault " + text.trimmed().toStdString());
    else
      say("Virtual module: " + error);
  });
  menu->addAction(QStringLiteral("&Clear Faults"), &mainForm, [&session, say] {
    session.ClearFaults();
    say("Virtual module: faults cleared");
  });

  menu->addSeparator();
  // What the scope input sees, and the jumper the self-test asks to close and open.
  menu->addAction(QStringLiteral("Scope &Signal..."), &mainForm, [&mainForm, &session, say] {
    if (!session.Module()) return;
    bool ok = false;
    const QString text =
        QInputDialog::getText(&mainForm, QStringLiteral("Scope Signal"),
                              QString::fromUtf8(SignalGrammar), QLineEdit::Normal, {}, &ok);
    if (!ok || text.trimmed().isEmpty()) return;
    std::string error;
    if (ParseSignal(text.trimmed().toStdString(), session.Module()->Signal(), error))
      say("Virtual module: scope signal " + text.trimmed().toStdString());
    else
      say("Virtual module: " + error);
  });
  QAction* jumper = menu->addAction(QStringLiteral("Jumper J&1 Closed (5 V)"));
  jumper->setCheckable(true);
  jumper->setChecked(true);
  QObject::connect(jumper, &QAction::toggled, &mainForm, [&session](bool closed) {
    if (session.Module()) session.Module()->Pins().SetJumperJ1(closed);
  });
}

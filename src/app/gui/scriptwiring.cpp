#include "scriptwiring.h"

#include "scripting/actionrunner.h"
#include "scripting/devscriptimport.h"
#include "scripting/fastscript.h"
#include "scripting/passcript.h"
#include "scripting/scriptapi.h"
#include "scripting/ui/devimportform.h"
#include "scripting/ui/inputform.h"
#include "settingswiring.h"
#include "shell/ui/bpage.h"
#include "shell/ui/mainwin.h"

#include <QMessageBox>

namespace {

// A message box with the MB_ flags scripts pass; the ID_ of the button pressed.
int ScriptMessageBox(QWidget* parent, const std::string& text, const std::string& caption,
                     int flags) {
  using B = QMessageBox::StandardButton;
  QMessageBox::StandardButtons buttons;
  switch (flags & 0x0F) {
  case 1:
    buttons = B::Ok | B::Cancel;
    break;
  case 2:
    buttons = B::Abort | B::Retry | B::Ignore;
    break;
  case 3:
    buttons = B::Yes | B::No | B::Cancel;
    break;
  case 4:
    buttons = B::Yes | B::No;
    break;
  case 5:
    buttons = B::Retry | B::Cancel;
    break;
  default:
    buttons = B::Ok;
    break;
  }
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  switch (flags & 0xF0) {
  case 16:
    icon = QMessageBox::Critical;
    break;
  case 32:
    icon = QMessageBox::Question;
    break;
  case 48:
    icon = QMessageBox::Warning;
    break;
  case 64:
    icon = QMessageBox::Information;
    break;
  default:
    break;
  }
  QMessageBox box(icon, QString::fromStdString(caption), QString::fromStdString(text), buttons,
                  parent);
  switch (box.exec()) {
  case B::Ok:
    return 1;
  case B::Cancel:
    return 2;
  case B::Abort:
    return 3;
  case B::Retry:
    return 4;
  case B::Ignore:
    return 5;
  case B::Yes:
    return 6;
  case B::No:
    return 7;
  default:
    return 2;
  }
}

} // namespace

void InstallScripting(TMainForm& mainForm, TGuiSettings& settings) {
  kv::script::TScriptApi& api = kv::script::ScriptApi();
  api.InputBox = [&mainForm](const std::string& caption, const std::string& label,
                             std::string& text) {
    return TInputForm::Ask(&mainForm, caption, label, text);
  };
  api.MessageBox = [&mainForm](const std::string& text, const std::string& caption, int flags) {
    return ScriptMessageBox(&mainForm, text, caption, flags);
  };
  api.OpenFileByExtension = [&mainForm](const std::string& path) {
    return mainForm.OpenFileByExtension(path);
  };
  api.RefreshView = [&mainForm] {
    if (TBasePage* page = mainForm.GetActivePage()) page->update();
  };
  api.DevScriptFolder = [&settings] { return settings.Script.DevScriptSearchPath; };
  // Both hosts exist from the start; an action runs on the host its script ran on.
  kv::script::PasScript();
  kv::script::FastScript();
  kv::script::InstallActionRunner();
}

void ImportDeviceScriptsAtStart(TMainForm& mainForm, TGuiSettings& settings) {
  kv::script::AddEngineComponent();
  TDevImportForm::ImportFolder(settings.Script.DevScriptSearchPath, &mainForm);
}

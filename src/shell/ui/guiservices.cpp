// The main window as the services every model reaches (TAppServices):
// message lines, question and information boxes, the event pump and the task
// dialog's view.
#include "shell/ui/mainwin.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTextList>
#include <QThread>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>

#include "shell/ui/actionicons.h"
#include "shell/ui/fitwindow.h"
#include "shell/ui/helpwindow.h"
#include "shell/ui/bpage.h"
#include "shell/ui/msgpanel.h"
#include "shell/ui/taskview.h"

namespace {
QString Q(const std::string& s) {
  return QString::fromStdString(s);
}
} // namespace

QString TMainForm::BoxText(const std::string& text) const {
  // The program's texts break lines with '\r'.
  return Q(text).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

void TMainForm::AddMessage(const std::string& text) {
  Msgs->AddMessage(text);
}

void TMainForm::ReplaceLastMessage(const std::string& text) {
  Msgs->ReplaceLastMessage(text);
}

void TMainForm::ClearMessages() {
  Msgs->Clear();
}

TAnswer TMainForm::AskYesNo(const std::string& title, const std::string& text) {
  if (AnswerQuestion) return AnswerQuestion(title, text, false);
  auto button =
      QMessageBox::question(this, Q(title), BoxText(text), QMessageBox::Yes | QMessageBox::No);
  return button == QMessageBox::Yes ? TAnswer::Yes : TAnswer::No;
}

TAnswer TMainForm::AskYesNoCancel(const std::string& title, const std::string& text) {
  if (AnswerQuestion) return AnswerQuestion(title, text, true);
  auto button = QMessageBox::warning(this, Q(title), BoxText(text),
                                     QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  if (button == QMessageBox::Yes) return TAnswer::Yes;
  return button == QMessageBox::No ? TAnswer::No : TAnswer::Cancel;
}

void TMainForm::ShowInformation(const std::string& title, const std::string& text) {
  if (AnswerQuestion) {
    AnswerQuestion(title, text, false);
    return;
  }
  QMessageBox::information(this, Q(title), BoxText(text));
}

void TMainForm::ShowWarning(const std::string& title, const std::string& text) {
  if (AnswerQuestion) {
    AnswerQuestion(title, text, false);
    return;
  }
  QMessageBox::warning(this, Q(title), BoxText(text));
}

void TMainForm::ProcessMessages() {
  QCoreApplication::processEvents();
}

void TMainForm::TaskShow(const std::string& deviceName, const std::string& rangeText) {
  TaskView->ShowTask(Q(deviceName), Q(rangeText));
  QCoreApplication::processEvents();
}

void TMainForm::TaskStatus(const std::string& text) {
  TaskView->SetStatus(Q(text));
}

void TMainForm::TaskProgressBounds(int minimum, int maximum) {
  TaskView->SetBounds(minimum, maximum);
}

void TMainForm::TaskProgress(int position) {
  TaskView->SetPosition(position);
}

void TMainForm::TaskToFront() {
  TaskView->raise();
}

void TMainForm::TaskHide() {
  TaskView->HideTask();
}

void TMainForm::ReportTaskResult(const std::string& line) {
  LastTaskSucceeded = line.find(": Success") != std::string::npos;
  AddMessage(line);
}

void TMainForm::TaskHold(int ms) {
  // The result stays in view for a moment; Close ends it at once.
  TaskView->ShowFinished(LastTaskSucceeded);
  LastTaskSucceeded = false;
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms && !TaskView->CloseRequested()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(std::min<qint64>(10, std::max<qint64>(0, ms - timer.elapsed())));
  }
}

void TMainForm::Sleep(int ms) {
  // Keeps the window painting while the task waits.
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(std::min<qint64>(10, ms - timer.elapsed() > 0 ? ms - timer.elapsed() : 0));
  }
}

void TMainForm::BringMainWindowToFront() {
  raise();
  activateWindow();
}

TCommandModel& TMainForm::DeviceCommand(TDeviceCommand command) {
  static const char* const names[DeviceCommandCount] = {
      "DeviceSettingsAction", "ConfigRegisterAction", "LockBitsAction", "FuseBitsAction"};
  return Binder[names[command]];
}

TMenuModel* TMainForm::FindMenuItem(const std::string& caption) {
  return caption == ActionsMenu.Caption ? &ActionsMenu : nullptr;
}

TDevicePage* TMainForm::GetActiveProgrammerPage() {
  TBasePage* page = GetActivePage();
  if (!page || page->Kind() != TPageKind::Programmer) return nullptr;
  return DevicePageOf ? DevicePageOf(page) : nullptr;
}

void TMainForm::SetTaskCancelHandler(std::function<void()> handler) {
  TaskView->OnCancel = std::move(handler);
}

TTaskView& TMainForm::TaskDialog() {
  return *TaskView;
}

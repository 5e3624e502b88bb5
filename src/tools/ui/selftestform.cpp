#include "tools/ui/selftestform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "shell/appservices.h"
#include "tools/scopeexport.h"

std::function<bool()> TSelfTestForm::ModuleSearch;

TSelfTestForm::TSelfTestForm(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Self-Test"));
  resize(760, 480);
  Memo = new QPlainTextEdit(this);
  Memo->setReadOnly(true);
  Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo->setContextMenuPolicy(Qt::CustomContextMenu);
  Memo->installEventFilter(this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Memo);
  connect(Memo, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    QMenu menu(this);
    menu.addAction(QStringLiteral("Copy"), Memo, &QPlainTextEdit::copy);
    menu.addAction(QStringLiteral("Select All"), Memo, &QPlainTextEdit::selectAll);
    menu.addAction(QStringLiteral("Save Test Results"), this, [this] {
      const QString path = AskSaveName();
      if (!path.isEmpty()) SaveResults(path);
    });
    menu.exec(Memo->mapToGlobal(pos));
  });
  AskSaveName = [this] {
    return QFileDialog::getSaveFileName(this, QStringLiteral("Save Test Results"), QString(),
                                        QStringLiteral("Text Files (*.txt)"));
  };
  Test.Connect = [] { return ModuleSearch ? ModuleSearch() : false; };
  Test.OnLine = [this](const std::string& line) {
    Memo->appendPlainText(QString::fromStdString(line));
  };
  // A prompt waits for a key in the memo; closing the window ends the wait.
  Test.WaitKey = [this](const TTestPat&) {
    KeyPressed = false;
    while (!KeyPressed && !Closed)
      QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return !Closed;
  };
}

bool TSelfTestForm::SaveResults(const QString& path) {
  std::string error;
  if (!WriteFileSafely(path.toStdString(), Memo->toPlainText().toStdString() + "\n", error)) {
    Services().ShowWarning("Error", error);
    return false;
  }
  return true;
}

void TSelfTestForm::RunTest() {
  Running = true;
  Memo->clear();
  Test.Run();
  Running = false;
}

void TSelfTestForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Test.Finished = false;
  Closed = false;
  // Each opening runs the test once, queued so that it runs inside the
  // window's own event loop and a close can end a prompt's wait.
  QTimer::singleShot(0, this, [this] {
    if (!Test.Finished && !Running) RunTest();
  });
}

void TSelfTestForm::closeEvent(QCloseEvent* event) {
  // Closing during a prompt ends the wait, and with it the run.
  if (Running) Closed = true;
  QDialog::closeEvent(event);
}

bool TSelfTestForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Memo && event->type() == QEvent::KeyPress && Running) {
    // The key continues the run and is not added to the report.
    KeyPressed = true;
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

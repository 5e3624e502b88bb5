#include "tools/ui/selftestform.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QCloseEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include "shell/appservices.h"
#include "shell/ui/fitwindow.h"
#include "tools/scopeexport.h"

std::function<bool()> TSelfTestForm::ModuleSearch;
TVirtualJumper TSelfTestForm::VirtualJumper;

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
  PromptRow = new QWidget(this);
  PromptRow->setObjectName(QStringLiteral("PromptRow"));
  auto* row = new QHBoxLayout(PromptRow);
  row->setContentsMargins(0, 0, 0, 0);
  JumperBox = new QCheckBox(QStringLiteral("Jumper J1 closed (5 V) on the virtual module"), PromptRow);
  JumperBox->setObjectName(QStringLiteral("JumperBox"));
  ContinueButton = new QPushButton(QStringLiteral("Continue"), PromptRow);
  ContinueButton->setObjectName(QStringLiteral("ContinueButton"));
  row->addWidget(JumperBox);
  row->addStretch(1);
  row->addWidget(ContinueButton);
  layout->addWidget(PromptRow);
  PromptRow->hide();
  connect(JumperBox, &QCheckBox::toggled, this, [](bool closed) {
    if (VirtualJumper.Set) VirtualJumper.Set(closed);
  });
  connect(ContinueButton, &QPushButton::clicked, this, [this] { KeyPressed = true; });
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
    QFileDialog dialog(this, QStringLiteral("Save Test Results"), QString(),
                       QStringLiteral("Text Files (*.txt)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    FitFileDialog(dialog);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
               ? dialog.selectedFiles().first()
               : QString();
  };
  Test.Connect = [] { return ModuleSearch ? ModuleSearch() : false; };
  Test.OnLine = [this](const std::string& line) {
    Memo->appendPlainText(QString::fromStdString(line));
  };
  // A prompt waits for a key in the memo; closing the window ends the wait.
  Test.WaitKey = [this](const TTestPat&) {
    KeyPressed = false;
    const bool virtualModule = VirtualJumper.Closed && VirtualJumper.Set;
    if (virtualModule) {
      const QSignalBlocker block(JumperBox);
      JumperBox->setChecked(VirtualJumper.Closed());
    }
    JumperBox->setVisible(virtualModule);
    PromptRow->show();
    ContinueButton->setDefault(true);
    while (!KeyPressed && !Closed)
      QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    PromptRow->hide();
    Memo->setFocus();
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

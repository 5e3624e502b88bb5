#include "scripting/ui/devimportform.h"

#include "scripting/passcript.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TDevImportForm::TDevImportForm(kv::script::TDevScriptImport& import, QWidget* parent)
    : QDialog(parent), Import(import) {
  setWindowTitle(QStringLiteral("Import Device Scripts"));
  resize(520, 300);
  auto* layout = new QVBoxLayout(this);
  MsgsMemo = new QPlainTextEdit(this);
  MsgsMemo->setReadOnly(true);
  layout->addWidget(MsgsMemo);
  auto* row = new QHBoxLayout;
  StopButton = new QPushButton(QStringLiteral("Stop"), this);
  CloseButton = new QPushButton(QStringLiteral("Close"), this);
  row->addStretch();
  row->addWidget(StopButton);
  row->addWidget(CloseButton);
  layout->addLayout(row);
  connect(StopButton, &QPushButton::clicked, this, [this] { Import.Stop(); });
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::close);
  Import.OnChange = [this] {
    MsgsMemo->setPlainText(QString());
    for (const std::string& line : Import.Messages)
      MsgsMemo->appendPlainText(QString::fromStdString(line));
  };
}

bool TDevImportForm::CloseRequested() {
  if (Importing) return false; // the scripts are still running
  if (Import.Done) return true;
  Importing = true;
  const bool ok = Import.ImportAll();
  Importing = false;
  return ok;
}

void TDevImportForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  QTimer::singleShot(0, this, &QWidget::close);
}

void TDevImportForm::closeEvent(QCloseEvent* event) {
  if (CloseRequested()) {
    event->accept();
    QDialog::done(QDialog::Accepted);
  } else {
    event->ignore();
  }
}

void TDevImportForm::reject() {
  if (CloseRequested()) QDialog::reject();
}

void TDevImportForm::ImportFolder(const std::string& folder, QWidget* parent) {
  kv::script::TDevScriptImport import(kv::script::PasScript(), kv::script::ScriptApi());
  if (!import.Prepare(folder)) return;
  TDevImportForm form(import, parent);
  form.exec();
  import.OnChange = nullptr;
}

#pragma once

#include <QDialog>

#include "scripting/devscriptimport.h"

class QPlainTextEdit;
class QPushButton;

// "Import Device Scripts": imports the listed files once, on the close
// request it posts itself when shown; closes by itself when every import
// succeeded, else stays open with its messages until the user closes it.
class TDevImportForm : public QDialog {
  Q_OBJECT
public:
  TDevImportForm(kv::script::TDevScriptImport& import, QWidget* parent = nullptr);

  QPlainTextEdit* MsgsMemo;
  QPushButton* StopButton;
  QPushButton* CloseButton;

  // Lists the folder and, when it holds device scripts, runs the dialog.
  static void ImportFolder(const std::string& folder, QWidget* parent = nullptr);

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

private:
  kv::script::TDevScriptImport& Import;
  bool Importing = false;
  bool CloseRequested();
};

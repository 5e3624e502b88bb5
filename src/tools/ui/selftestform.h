#pragma once

#include <QDialog>

#include "tools/selftest.h"

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// The virtual module's jumper J1, which the self-test's prompts ask to close
// and open: offered in the prompt itself, since the window is modal.
struct TVirtualJumper {
  std::function<bool()> Closed;
  std::function<void(bool closed)> Set;
};

// "Self-Test": runs the test once when shown and keeps the report in a
// read-only memo with Copy, Select All and Save Test Results.
class TSelfTestForm : public QDialog {
  Q_OBJECT
public:
  explicit TSelfTestForm(QWidget* parent = nullptr);

  // The module search and installation the program runs at start, for a
  // self-test opened with the link closed; set by the main window.
  static std::function<bool()> ModuleSearch;
  // Set while the virtual module's menu exists.
  static TVirtualJumper VirtualJumper;

  TSelfTest Test;
  QPlainTextEdit* Memo;
  // Shown while a prompt waits: the jumper (virtual module only) and a button
  // that continues as a key does.
  QWidget* PromptRow;
  QCheckBox* JumperBox;
  QPushButton* ContinueButton;
  // The save dialog; replaceable in tests.
  std::function<QString()> AskSaveName;

  bool SaveResults(const QString& path);
  // Runs the test (the first close request of each opening does it).
  void RunTest();

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  bool Running = false;
  bool Closed = false;
  bool KeyPressed = false;
};

#pragma once

#include <QDialog>
#include <QTimer>

#include "tools/hwtest.h"

class QComboBox;
class QLabel;
class QPushButton;

// "Hardware Test": a selection box and a value per pin, applied and measured
// once a second; "Self Test" opens the self-test with the timer paused.
class THwTestForm : public QDialog {
  Q_OBJECT
public:
  explicit THwTestForm(QWidget* parent = nullptr);

  THwTest Model;
  QComboBox* Boxes[8]; // P1, P2, P3, P4, P6, P7, P8, P9
  QLabel* Values[8];
  QPushButton* SelfTestButton;
  QTimer Timer;

  void Tick();
  // Opens the self-test window; replaceable in tests.
  std::function<void()> OpenSelfTest;

protected:
  void showEvent(QShowEvent* event) override;
  // Escape and the close box both end here: a dialog's reject hides it
  // without a close event.
  void hideEvent(QHideEvent* event) override;
};

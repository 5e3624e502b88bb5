#pragma once

#include <QDialog>
#include <QTimer>

#include "tools/voltmeter.h"

class QCheckBox;
class QLabel;

// "Voltmeter": nine pins, six level lamps and the supply switch, read every
// 100 ms while shown.
class TVoltmeterForm : public QDialog {
  Q_OBJECT
public:
  explicit TVoltmeterForm(QWidget* parent = nullptr);
  // A device page's own pin captions (the main window resets them to P1..P9).
  void SetCaptions(const TPinCaptions& captions);

  TVoltmeter Model;
  QLabel* Captions[9];
  QLabel* Values[9];
  QLabel* Lamps[6];
  QCheckBox* PowerCheck;
  QTimer Timer;

  void Tick();

protected:
  void showEvent(QShowEvent* event) override;
  // Escape and the close box both end here: a dialog's reject hides it
  // without a close event.
  void hideEvent(QHideEvent* event) override;
};

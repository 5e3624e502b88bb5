#pragma once

#include <QDialog>

#include "tools/pulsegen.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// "Pulse Generator": period and width in their units, the output pin, the
// supply switch and the Start/Stop pair.
class TPulseGenForm : public QDialog {
  Q_OBJECT
public:
  explicit TPulseGenForm(QWidget* parent = nullptr);

  TPulseGen Model;
  QPushButton* PeriodUnitButton;
  QLineEdit* PeriodEdit;
  QPushButton* WidthUnitButton;
  QLineEdit* WidthEdit;
  QComboBox* PinBox;
  QCheckBox* PowerCheck;
  QPushButton* StartButton;
  QPushButton* StopButton;

  void Start();
  void Stop();

protected:
  // Escape and the close box both end here: a dialog's reject hides it
  // without a close event.
  void hideEvent(QHideEvent* event) override;

private:
  void ShowValues();
  void ShowState();
};

#pragma once

#include <QColor>
#include <QDialog>

class QLineEdit;
class QComboBox;
class TScopeView;

// "Place Cursor": time, name, colour and text colour of a new cursor. OK
// refuses a time that does not parse ("Incorect Time Value") and stays open.
class TPlaceCursorDialog : public QDialog {
  Q_OBJECT
public:
  TPlaceCursorDialog(TScopeView& view, const QString& time, const QString& name,
                     QWidget* parent = nullptr);
  QLineEdit* TimeEdit;
  QLineEdit* NameEdit;
  QComboBox* ColorBox;
  QComboBox* TextColorBox;
  // Replaceable in tests: the error box.
  std::function<void(const QString&)> ShowError;

  void accept() override;

private:
  TScopeView& View;
};

#pragma once

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;

// The input box scripts show with InBox: a labelled edit, OK and Cancel,
// centred on its parent.
class TInputForm : public QDialog {
  Q_OBJECT
public:
  explicit TInputForm(QWidget* parent = nullptr);

  QLabel* EditLabel;
  QLineEdit* Edit;

  // Shows it modally with the caption, label and text; on OK text := the
  // edit's text and true; on Cancel false and text unchanged.
  static bool Ask(QWidget* parent, const std::string& caption, const std::string& label,
                  std::string& text);
};

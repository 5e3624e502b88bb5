#include "scripting/ui/inputform.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TInputForm::TInputForm(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Input Box"));
  auto* layout = new QVBoxLayout(this);
  EditLabel = new QLabel(QStringLiteral("Unnamed"), this);
  Edit = new QLineEdit(this);
  EditLabel->setBuddy(Edit);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(EditLabel);
  layout->addWidget(Edit);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

bool TInputForm::Ask(QWidget* parent, const std::string& caption, const std::string& label,
                     std::string& text) {
  TInputForm form(parent);
  form.setWindowTitle(QString::fromStdString(caption));
  form.EditLabel->setText(QString::fromStdString(label));
  form.Edit->setText(QString::fromStdString(text));
  if (form.exec() != QDialog::Accepted) return false;
  text = form.Edit->text().toStdString();
  return true;
}

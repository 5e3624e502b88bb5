#include "families/ui/panelmirror.h"

#include <QAbstractButton>
#include <QLineEdit>

#include "families/panel.h"

void SetTextIfDiffers(QLineEdit* edit, const std::string& text) {
  const QString t = QString::fromStdString(text);
  if (edit->text() != t) edit->setText(t);
}

void MirrorButton(QAbstractButton* widget, const TPanelButton& model) {
  widget->setText(QString::fromStdString(model.Caption));
  widget->setHidden(!model.Visible);
  widget->setEnabled(model.Enabled);
}

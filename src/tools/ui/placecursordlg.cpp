#include "tools/ui/placecursordlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMessageBox>

#include "tools/scopeview.h"
#include "tools/ui/scopecolors.h"

namespace {

void FillColors(QComboBox* box) {
  const std::pair<const char*, QColor> colors[] = {
      {"Lime", QColor(0, 255, 0)},      {"Red", QColor(255, 0, 0)},
      {"Blue", QColor(0, 0, 255)},      {"Yellow", QColor(255, 255, 0)},
      {"Fuchsia", QColor(255, 0, 255)}, {"Aqua", QColor(0, 255, 255)},
      {"Black", QColor(0, 0, 0)},       {"White", QColor(255, 255, 255)}};
  for (const auto& [name, color] : colors)
    box->addItem(QString::fromLatin1(name), color);
}

} // namespace

TPlaceCursorDialog::TPlaceCursorDialog(TScopeView& view, const QString& time, const QString& name,
                                       QWidget* parent)
    : QDialog(parent), View(view) {
  setWindowTitle(QStringLiteral("Place Cursor"));
  auto* form = new QFormLayout(this);
  TimeEdit = new QLineEdit(time, this);
  NameEdit = new QLineEdit(name, this);
  ColorBox = new QComboBox(this);
  TextColorBox = new QComboBox(this);
  FillColors(ColorBox);
  FillColors(TextColorBox);
  TextColorBox->setCurrentText(QStringLiteral("Black"));
  form->addRow(QStringLiteral("Time"), TimeEdit);
  form->addRow(QStringLiteral("Name"), NameEdit);
  form->addRow(QStringLiteral("Color"), ColorBox);
  form->addRow(QStringLiteral("Text Color"), TextColorBox);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  form->addRow(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  ShowError = [this](const QString& text) {
    QMessageBox::critical(this, QStringLiteral("Error"), text);
  };
}

void TPlaceCursorDialog::accept() {
  const QColor color = ColorBox->currentData().value<QColor>();
  const QColor text = TextColorBox->currentData().value<QColor>();
  if (!View.PlaceCursor(NameEdit->text().toStdString(), TimeEdit->text().toStdString(),
                        ToColorRef(color), ToColorRef(text))) {
    ShowError(QStringLiteral("Incorect Time Value"));
    return;
  }
  QDialog::accept();
}

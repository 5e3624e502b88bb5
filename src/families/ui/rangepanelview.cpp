#include "families/ui/rangepanelview.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include "families/ui/hexkeyfilter.h"
#include "families/ui/panelmirror.h"

TRangePanelView::TRangePanelView(TPanel& panel, TRangeFields& fields, QWidget* parent)
    : TPanelView(parent), Fields(fields) {
  setObjectName(QString::fromStdString(panel.Name));
  OnBeep = [] { QApplication::beep(); };
}

void TRangePanelView::AddRangeRows(QGridLayout* grid) {
  StartLabel = new QLabel(QStringLiteral("Start"), this);
  grid->addWidget(StartLabel, 0, 0);
  StartEdit1 = MakeHexEdit("StartEdit");
  grid->addWidget(StartEdit1, 0, 1);
  EndLabel = new QLabel(QStringLiteral("End"), this);
  grid->addWidget(EndLabel, 1, 0);
  EndEdit1 = MakeHexEdit("EndEdit");
  grid->addWidget(EndEdit1, 1, 1);
  connect(StartEdit1, &QLineEdit::textEdited, this,
          [this](const QString& text) { RangeEdited(StartEdit1, true, text); });
  connect(EndEdit1, &QLineEdit::textEdited, this,
          [this](const QString& text) { RangeEdited(EndEdit1, false, text); });
}

QLineEdit* TRangePanelView::MakeHexEdit(const char* name, int maxLength) {
  auto* edit = new QLineEdit(this);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setMaxLength(maxLength);
  auto* filter = new THexKeyFilter(edit);
  filter->OnReject = [this] { Beep(); };
  edit->installEventFilter(filter);
  return edit;
}

QPushButton* TRangePanelView::AddButton(TPanelButton& model, const char* name,
                                        QBoxLayout* layout) {
  auto* button = new QPushButton(this);
  button->setObjectName(QString::fromLatin1(name));
  layout->addWidget(button);
  Buttons.emplace_back(&model, button);
  connect(button, &QPushButton::clicked, this, [this, &model] {
    QPointer<TRangePanelView> self(this);
    model.Click(); // may end with this view gone (the page closed)
    if (self) Refresh();
  });
  return button;
}

QCheckBox* TRangePanelView::AddCheck(TPanelCheck& model, const char* name, QBoxLayout* layout) {
  auto* box = new QCheckBox(this);
  box->setObjectName(QString::fromLatin1(name));
  layout->addWidget(box);
  Checks.emplace_back(&model, box);
  connect(box, &QCheckBox::clicked, this, [this, &model](bool checked) {
    QPointer<TRangePanelView> self(this);
    model.Checked = checked;
    if (model.OnClick) model.OnClick();
    if (self) Refresh();
  });
  return box;
}

QRadioButton* TRangePanelView::AddRadio(TPanelCheck& model, const char* name, QBoxLayout* layout,
                                        std::function<void()> onClick) {
  auto* radio = new QRadioButton(this);
  radio->setObjectName(QString::fromLatin1(name));
  radio->setAutoExclusive(false);
  layout->addWidget(radio);
  Checks.emplace_back(&model, radio);
  connect(radio, &QRadioButton::clicked, this, [this, onClick = std::move(onClick)] {
    QPointer<TRangePanelView> self(this);
    onClick();
    if (self) Refresh();
  });
  return radio;
}

QComboBox* TRangePanelView::MakeDigitsBox(const char* name) {
  auto* box = new QComboBox(this);
  box->setObjectName(QString::fromLatin1(name));
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  auto* digits = new THexKeyFilter(box, THexKeyFilter::Digits);
  digits->OnReject = [this] { Beep(); };
  box->lineEdit()->installEventFilter(digits);
  return box;
}

void TRangePanelView::MirrorItems(QComboBox* box, const std::vector<std::string>& items,
                                  const std::string& text) {
  const QSignalBlocker quiet(box);
  QStringList wanted;
  for (const std::string& item : items)
    wanted << QString::fromStdString(item);
  QStringList shown;
  for (int i = 0; i < box->count(); ++i)
    shown << box->itemText(i);
  if (shown != wanted) {
    box->clear();
    box->addItems(wanted);
  }
  const QString current = QString::fromStdString(text);
  if (box->currentText() != current) box->setCurrentText(current);
}

void TRangePanelView::ConnectModel() {
  QPointer<TRangePanelView> self(this);
  Fields.OnChanged = [self] {
    if (self) self->Refresh();
  };
  Fields.OnBeep = [self] {
    if (self) self->Beep();
  };
  Refresh();
}

void TRangePanelView::MirrorCommon() {
  SetTextIfDiffers(StartEdit1, Fields.StartText);
  SetTextIfDiffers(EndEdit1, Fields.EndText);
  for (const auto& [model, widget] : Buttons)
    MirrorButton(widget, *model);
  for (const auto& [model, widget] : Checks)
    MirrorCheck(widget, *model);
}

void TRangePanelView::MirrorCheck(QAbstractButton* widget, const TPanelCheck& model) {
  widget->setText(QString::fromStdString(model.Caption));
  widget->setChecked(model.Checked);
  widget->setEnabled(model.Enabled);
  widget->setHidden(!model.Visible);
}

QString TRangePanelView::UpperInPlace(QLineEdit* edit, const QString& text) {
  const QString upper = text.toUpper();
  if (upper != text) {
    const int pos = edit->cursorPosition();
    edit->setText(upper);
    edit->setCursorPosition(pos);
  }
  return upper;
}

void TRangePanelView::RangeEdited(QLineEdit* edit, bool start, const QString& text) {
  const std::string typed = UpperInPlace(edit, text).toStdString();
  Fields.SelectAllRequested = false;
  const bool accepted = start ? Fields.StartEditChange(typed) : Fields.EndEditChange(typed);
  Refresh();
  if (!accepted || Fields.SelectAllRequested) {
    edit->selectAll();
    Fields.SelectAllRequested = false;
  }
}

QPushButton* TRangePanelView::FindButton(const QString& caption) const {
  for (const auto& [model, widget] : Buttons)
    if (widget->text() == caption) return widget;
  return nullptr;
}

void TRangePanelView::Beep() {
  if (OnBeep) OnBeep();
}

void TRangePanelView::showEvent(QShowEvent* event) {
  Refresh();
  QWidget::showEvent(event);
}

#include "families/ui/hc05frameview.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "families/ui/hexkeyfilter.h"
#include "families/ui/panelmirror.h"

THC05FrameView::THC05FrameView(THC05Frame& model, QWidget* parent)
    : TPanelView(parent), Frame(model) {
  setObjectName(QString::fromStdString(model.Name));
  OnBeep = [] { QApplication::beep(); };

  auto* column = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("Start"), this), 0, 0);
  StartEdit1 = MakeHexEdit("StartEdit");
  grid->addWidget(StartEdit1, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("End"), this), 1, 0);
  EndEdit1 = MakeHexEdit("EndEdit");
  grid->addWidget(EndEdit1, 1, 1);
  OscillatorLabel = new QLabel(this);
  grid->addWidget(OscillatorLabel, 2, 0);
  Oscillator = new QComboBox(this);
  Oscillator->setObjectName(QStringLiteral("OscillatorBox"));
  Oscillator->setEditable(true);
  Oscillator->setInsertPolicy(QComboBox::NoInsert);
  auto* digits = new THexKeyFilter(Oscillator, THexKeyFilter::Digits);
  digits->OnReject = [this] { Beep(); };
  Oscillator->lineEdit()->installEventFilter(digits);
  grid->addWidget(Oscillator, 2, 1);
  column->addLayout(grid);

  EEPROMRadio1 = new QRadioButton(this);
  EEPROMRadio1->setObjectName(QStringLiteral("EEPROMRadio"));
  AllMemRadio1 = new QRadioButton(this);
  AllMemRadio1->setObjectName(QStringLiteral("AllMemRadio"));
  column->addWidget(EEPROMRadio1);
  column->addWidget(AllMemRadio1);

  auto addButton = [&](TPanelButton THC05Frame::*member, const char* name, int slot) {
    auto* button = new QPushButton(this);
    button->setObjectName(QString::fromLatin1(name));
    column->addWidget(button);
    Buttons[static_cast<std::size_t>(slot)] = {member, button};
    connect(button, &QPushButton::clicked, this, [this, member] {
      QPointer<THC05FrameView> self(this);
      (Frame.*member).Click();
      if (self) Refresh();
    });
  };
  addButton(&THC05Frame::ReadBtn, "ReadBtn", 0);
  addButton(&THC05Frame::VerifyBtn, "VerifyBtn", 1);
  ModifiedOnly = new QCheckBox(this);
  ModifiedOnly->setObjectName(QStringLiteral("ProgramModifiedOnlyCheck"));
  column->addWidget(ModifiedOnly);
  addButton(&THC05Frame::ProgramBtn, "ProgramBtn", 2);
  addButton(&THC05Frame::BlankCheckBtn, "BlankCheckBtn", 3);
  addButton(&THC05Frame::LockoutDisableBtn, "LockoutDisableBtn", 4);
  addButton(&THC05Frame::LockoutEnableBtn, "LockoutEnableBtn", 5);
  column->addStretch();

  connect(ModifiedOnly, &QCheckBox::clicked, this, [this](bool checked) {
    QPointer<THC05FrameView> self(this);
    TPanelCheck& check = Frame.ProgramModifiedOnlyCheck;
    check.Checked = checked;
    if (check.OnClick) check.OnClick();
    if (self) Refresh();
  });
  connect(EEPROMRadio1, &QRadioButton::clicked, this, [this] { Frame.SelectArea(true); });
  connect(AllMemRadio1, &QRadioButton::clicked, this, [this] { Frame.SelectArea(false); });
  connect(Oscillator, &QComboBox::currentTextChanged, this, [this](const QString& text) {
    if (Mirroring) return;
    Frame.SetOscillatorText(text.toStdString());
  });
  connect(StartEdit1, &QLineEdit::textEdited, this,
          [this](const QString& text) { RangeEdited(StartEdit1, true, text); });
  connect(EndEdit1, &QLineEdit::textEdited, this,
          [this](const QString& text) { RangeEdited(EndEdit1, false, text); });

  QPointer<THC05FrameView> self(this);
  Frame.OnChanged = [self] {
    if (self) self->Refresh();
  };
  Frame.OnBeep = [self] {
    if (self) self->Beep();
  };
  Refresh();
}

QLineEdit* THC05FrameView::MakeHexEdit(const char* name) {
  auto* edit = new QLineEdit(this);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setMaxLength(8);
  auto* filter = new THexKeyFilter(edit);
  filter->OnReject = [this] { Beep(); };
  edit->installEventFilter(filter);
  return edit;
}

void THC05FrameView::Beep() {
  if (OnBeep) OnBeep();
}

void THC05FrameView::RangeEdited(QLineEdit* edit, bool start, const QString& text) {
  const QString upper = text.toUpper();
  if (upper != text) {
    const int pos = edit->cursorPosition();
    edit->setText(upper);
    edit->setCursorPosition(pos);
  }
  Frame.SelectAllRequested = false;
  const std::string typed = upper.toStdString();
  const bool accepted = start ? Frame.StartEditChange(typed) : Frame.EndEditChange(typed);
  Refresh();
  if (!accepted || Frame.SelectAllRequested) {
    edit->selectAll();
    Frame.SelectAllRequested = false;
  }
}

void THC05FrameView::Refresh() {
  Mirroring = true;
  SetTextIfDiffers(StartEdit1, Frame.StartText);
  SetTextIfDiffers(EndEdit1, Frame.EndText);
  OscillatorLabel->setText(QString::fromStdString(Frame.OscillatorLabel));
  OscillatorLabel->setEnabled(Frame.OscillatorEnabled);
  QStringList items;
  for (const std::string& item : Frame.OscillatorItems)
    items << QString::fromStdString(item);
  QStringList shown;
  for (int i = 0; i < Oscillator->count(); ++i)
    shown << Oscillator->itemText(i);
  if (shown != items) {
    Oscillator->clear();
    Oscillator->addItems(items);
  }
  const QString osc = QString::fromStdString(Frame.OscillatorText);
  if (Oscillator->currentText() != osc) Oscillator->setCurrentText(osc);
  Oscillator->setEnabled(Frame.OscillatorEnabled);
  const auto radio = [](QRadioButton* widget, const TPanelCheck& model) {
    widget->setText(QString::fromStdString(model.Caption));
    widget->setChecked(model.Checked);
    widget->setEnabled(model.Enabled);
    widget->setHidden(!model.Visible);
  };
  // Both states come from the model; the exclusive group would fight it.
  EEPROMRadio1->setAutoExclusive(false);
  AllMemRadio1->setAutoExclusive(false);
  radio(EEPROMRadio1, Frame.EEPROMRadio);
  radio(AllMemRadio1, Frame.AllMemRadio);
  for (const TButtonLink& link : Buttons)
    MirrorButton(link.Widget, Frame.*(link.Button));
  const TPanelCheck& check = Frame.ProgramModifiedOnlyCheck;
  ModifiedOnly->setText(QString::fromStdString(check.Caption));
  ModifiedOnly->setChecked(check.Checked);
  ModifiedOnly->setEnabled(check.Enabled);
  Mirroring = false;
}

QPushButton* THC05FrameView::FindButton(const QString& caption) const {
  for (const TButtonLink& link : Buttons)
    if (link.Widget->text() == caption) return link.Widget;
  return nullptr;
}

void THC05FrameView::showEvent(QShowEvent* event) {
  Refresh();
  QWidget::showEvent(event);
}

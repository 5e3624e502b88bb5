#include "families/ui/atmelframeview.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "families/ui/hexkeyfilter.h"
#include "families/ui/panelmirror.h"

TAtmelFrameView::TAtmelFrameView(TAtmelFrame1& model, QWidget* parent)
    : TPanelView(parent), Frame(model) {
  setObjectName(QString::fromStdString(model.Name));
  OnBeep = [] { QApplication::beep(); };

  auto* column = new QVBoxLayout(this);
  auto* range = new QGridLayout;
  StartLabel = new QLabel(QStringLiteral("Start"), this);
  range->addWidget(StartLabel, 0, 0);
  StartEdit1 = MakeHexEdit("StartEdit");
  range->addWidget(StartEdit1, 0, 1);
  EndLabel = new QLabel(QStringLiteral("End"), this);
  range->addWidget(EndLabel, 1, 0);
  EndEdit1 = MakeHexEdit("EndEdit");
  range->addWidget(EndEdit1, 1, 1);
  column->addLayout(range);

  auto* area = new QGroupBox(this);
  auto* areaColumn = new QVBoxLayout(area);
  EepromRadio1 = new QRadioButton(QStringLiteral("EEPROM"), area);
  EepromRadio1->setObjectName(QStringLiteral("EEPROMRadio"));
  FlashRadio1 = new QRadioButton(QStringLiteral("Flash Memory"), area);
  FlashRadio1->setObjectName(QStringLiteral("ProgramMemoryRadio"));
  areaColumn->addWidget(EepromRadio1);
  areaColumn->addWidget(FlashRadio1);
  column->addWidget(area);
  const auto onArea = [this](bool flash) {
    return [this, flash](bool checked) {
      if (!checked) return;
      QPointer<TAtmelFrameView> self(this);
      if (Frame.FlashSelected != flash) Frame.SelectArea(flash);
      if (self) Refresh();
    };
  };
  connect(EepromRadio1, &QRadioButton::toggled, this, onArea(false));
  connect(FlashRadio1, &QRadioButton::toggled, this, onArea(true));

  auto addButton = [&](TPanelButton TAtmelFrame1::*member, const char* name, int slot) {
    auto* button = new QPushButton(this);
    button->setObjectName(QString::fromLatin1(name));
    column->addWidget(button);
    Buttons[static_cast<std::size_t>(slot)] = {member, button};
    connect(button, &QPushButton::clicked, this, [this, member] {
      QPointer<TAtmelFrameView> self(this);
      (Frame.*member).Click();
      if (self) Refresh();
    });
  };
  addButton(&TAtmelFrame1::ReadBtn, "ReadBtn", 0);
  addButton(&TAtmelFrame1::VerifyBtn, "VerifyBtn", 1);
  addButton(&TAtmelFrame1::ProgramBtn, "ProgramBtn", 2);
  addButton(&TAtmelFrame1::BlankCheckBtn, "BlankCheckBtn", 3);
  addButton(&TAtmelFrame1::ChipEraseBtn, "ChipEraseBtn", 4);
  addButton(&TAtmelFrame1::LockBitsBtn, "LockBitsBtn", 5);
  addButton(&TAtmelFrame1::FuseBitsBtn, "FuseBitsBtn", 6);
  addButton(&TAtmelFrame1::CalibrationBtn, "CalibrationBtn", 7);
  column->addStretch();

  connect(StartEdit1, &QLineEdit::textEdited, this,
          [this](const QString& text) { RangeEdited(StartEdit1, true, text); });
  connect(EndEdit1, &QLineEdit::textEdited, this,
          [this](const QString& text) { RangeEdited(EndEdit1, false, text); });

  QPointer<TAtmelFrameView> self(this);
  Frame.OnChanged = [self] {
    if (self) self->Refresh();
  };
  Frame.OnBeep = [self] {
    if (self) self->Beep();
  };
  Refresh();
}

QLineEdit* TAtmelFrameView::MakeHexEdit(const char* name) {
  auto* edit = new QLineEdit(this);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setMaxLength(8);
  auto* filter = new THexKeyFilter(edit);
  filter->OnReject = [this] { Beep(); };
  edit->installEventFilter(filter);
  return edit;
}

void TAtmelFrameView::Beep() {
  if (OnBeep) OnBeep();
}

void TAtmelFrameView::RangeEdited(QLineEdit* edit, bool start, const QString& text) {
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

void TAtmelFrameView::Refresh() {
  SetTextIfDiffers(StartEdit1, Frame.StartText);
  SetTextIfDiffers(EndEdit1, Frame.EndText);
  // The End edit and both labels follow the Start edit.
  for (QWidget* w : {static_cast<QWidget*>(StartEdit1), static_cast<QWidget*>(EndEdit1),
                     static_cast<QWidget*>(StartLabel), static_cast<QWidget*>(EndLabel)})
    w->setEnabled(Frame.RangeEditsEnabled);
  const QSignalBlocker eepromBlock(EepromRadio1), flashBlock(FlashRadio1);
  EepromRadio1->setEnabled(Frame.EepromEnabled);
  EepromRadio1->setChecked(!Frame.FlashSelected);
  FlashRadio1->setChecked(Frame.FlashSelected);
  for (const TButtonLink& link : Buttons) {
    const TPanelButton& b = Frame.*(link.Button);
    link.Widget->setText(QString::fromStdString(b.Caption));
    link.Widget->setHidden(!b.Visible);
    link.Widget->setEnabled(b.Enabled);
  }
}

QPushButton* TAtmelFrameView::FindButton(const QString& caption) const {
  for (const TButtonLink& link : Buttons)
    if (link.Widget->text() == caption) return link.Widget;
  return nullptr;
}

void TAtmelFrameView::showEvent(QShowEvent* event) {
  Refresh();
  QWidget::showEvent(event);
}

#include "families/ui/atmelframeview.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

TAtmelFrameView::TAtmelFrameView(TAtmelFrame1& model, QWidget* parent)
    : TRangePanelView(model, model, parent), Frame(model) {
  auto* column = new QVBoxLayout(this);
  auto* range = new QGridLayout;
  AddRangeRows(range);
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

  AddButton(Frame.ReadBtn, "ReadBtn", column);
  AddButton(Frame.VerifyBtn, "VerifyBtn", column);
  AddButton(Frame.ProgramBtn, "ProgramBtn", column);
  AddButton(Frame.BlankCheckBtn, "BlankCheckBtn", column);
  AddButton(Frame.ChipEraseBtn, "ChipEraseBtn", column);
  AddButton(Frame.LockBitsBtn, "LockBitsBtn", column);
  AddButton(Frame.FuseBitsBtn, "FuseBitsBtn", column);
  AddButton(Frame.CalibrationBtn, "CalibrationBtn", column);
  column->addStretch();
  ConnectModel();
}

void TAtmelFrameView::Refresh() {
  MirrorCommon();
  // The End edit and both labels follow the Start edit.
  for (QWidget* w : {static_cast<QWidget*>(StartEdit()), static_cast<QWidget*>(EndEdit()),
                     static_cast<QWidget*>(StartLabel), static_cast<QWidget*>(EndLabel)})
    w->setEnabled(Frame.RangeEditsEnabled);
  const QSignalBlocker eepromBlock(EepromRadio1), flashBlock(FlashRadio1);
  EepromRadio1->setEnabled(Frame.EepromEnabled);
  EepromRadio1->setChecked(!Frame.FlashSelected);
  FlashRadio1->setChecked(Frame.FlashSelected);
}

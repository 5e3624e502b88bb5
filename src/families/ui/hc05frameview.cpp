#include "families/ui/hc05frameview.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

THC05FrameView::THC05FrameView(THC05Frame& model, QWidget* parent)
    : TRangePanelView(model, model, parent), Frame(model) {
  auto* column = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  AddRangeRows(grid);
  OscillatorLabel = new QLabel(this);
  grid->addWidget(OscillatorLabel, 2, 0);
  Oscillator = MakeDigitsBox("OscillatorBox");
  grid->addWidget(Oscillator, 2, 1);
  column->addLayout(grid);

  EEPROMRadio1 = AddRadio(Frame.EEPROMRadio, "EEPROMRadio", column,
                          [this] { Frame.SelectArea(true); });
  AllMemRadio1 = AddRadio(Frame.AllMemRadio, "AllMemRadio", column,
                          [this] { Frame.SelectArea(false); });
  AddButton(Frame.ReadBtn, "ReadBtn", column);
  AddButton(Frame.VerifyBtn, "VerifyBtn", column);
  ModifiedOnly = AddCheck(Frame.ProgramModifiedOnlyCheck, "ProgramModifiedOnlyCheck", column);
  AddButton(Frame.ProgramBtn, "ProgramBtn", column);
  AddButton(Frame.BlankCheckBtn, "BlankCheckBtn", column);
  AddButton(Frame.LockoutDisableBtn, "LockoutDisableBtn", column);
  AddButton(Frame.LockoutEnableBtn, "LockoutEnableBtn", column);
  column->addStretch();

  connect(Oscillator, &QComboBox::currentTextChanged, this,
          [this](const QString& text) { Frame.SetOscillatorText(text.toStdString()); });
  ConnectModel();
}

void THC05FrameView::Refresh() {
  MirrorCommon();
  OscillatorLabel->setText(QString::fromStdString(Frame.OscillatorLabel));
  OscillatorLabel->setEnabled(Frame.OscillatorEnabled);
  MirrorItems(Oscillator, Frame.OscillatorItems, Frame.OscillatorText);
  Oscillator->setEnabled(Frame.OscillatorEnabled);
}

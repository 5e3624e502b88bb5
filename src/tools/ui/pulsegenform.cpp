#include "tools/ui/pulsegenform.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHideEvent>
#include <QLineEdit>
#include <QPushButton>

TPulseGenForm::TPulseGenForm(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Pulse Generator"));
  auto* grid = new QGridLayout(this);
  // The designed caption; the first change of unit replaces it.
  PeriodUnitButton = new QPushButton(QStringLiteral("Frequency, kHz"), this);
  PeriodEdit = new QLineEdit(this);
  WidthUnitButton = new QPushButton(QString::fromLatin1(TPulseGen::WidthCaptions[0]), this);
  WidthEdit = new QLineEdit(this);
  PinBox = new QComboBox(this);
  for (const char* pin : TPulseGen::PinItems)
    PinBox->addItem(QString::fromLatin1(pin));
  PowerCheck = new QCheckBox(QStringLiteral("P9 (Vcc/Vdd) On/Off"), this);
  StartButton = new QPushButton(QStringLiteral("Start"), this);
  StopButton = new QPushButton(QStringLiteral("Stop"), this);
  StartButton->setCheckable(true);
  StopButton->setCheckable(true);
  auto* group = new QButtonGroup(this);
  group->addButton(StartButton);
  group->addButton(StopButton);
  StopButton->setChecked(true);
  grid->addWidget(PeriodUnitButton, 0, 0);
  grid->addWidget(PeriodEdit, 0, 1);
  grid->addWidget(WidthUnitButton, 1, 0);
  grid->addWidget(WidthEdit, 1, 1);
  grid->addWidget(PinBox, 2, 0);
  grid->addWidget(PowerCheck, 2, 1);
  grid->addWidget(StartButton, 3, 0);
  grid->addWidget(StopButton, 3, 1);
  ShowValues();

  connect(PeriodEdit, &QLineEdit::editingFinished, this, [this] {
    Model.ApplyPeriod(PeriodEdit->text().toStdString());
    ShowValues();
  });
  connect(WidthEdit, &QLineEdit::editingFinished, this, [this] {
    Model.ApplyWidth(WidthEdit->text().toStdString());
    ShowValues();
  });
  connect(PeriodUnitButton, &QPushButton::clicked, this, [this] {
    Model.CyclePeriodUnit();
    PeriodUnitButton->setText(QString::fromLatin1(TPulseGen::PeriodCaptions[Model.PeriodUnit]));
    ShowValues();
  });
  connect(WidthUnitButton, &QPushButton::clicked, this, [this] {
    Model.CycleWidthUnit();
    WidthUnitButton->setText(QString::fromLatin1(TPulseGen::WidthCaptions[Model.WidthUnit]));
    ShowValues();
  });
  connect(PinBox, &QComboBox::currentIndexChanged, this, [this](int i) { Model.PinIndex = i; });
  connect(PowerCheck, &QCheckBox::toggled, this, [this](bool on) { Model.PowerOn = on; });
  connect(StartButton, &QPushButton::clicked, this, [this] { Start(); });
  connect(StopButton, &QPushButton::clicked, this, [this] { Stop(); });
}

void TPulseGenForm::ShowValues() {
  PeriodEdit->setText(QString::fromStdString(Model.PeriodText()));
  WidthEdit->setText(QString::fromStdString(Model.WidthText()));
}

void TPulseGenForm::ShowState() {
  // A failed start leaves the window idle, so the failure shows.
  const bool running = Model.Running();
  StartButton->setChecked(running);
  StopButton->setChecked(!running);
  PeriodEdit->setEnabled(!running);
  WidthEdit->setEnabled(!running);
  PinBox->setEnabled(!running);
  PowerCheck->setEnabled(!running);
}

void TPulseGenForm::Start() {
  if (!Model.Running())
    Model.Start(PeriodEdit->text().toStdString(), WidthEdit->text().toStdString());
  ShowValues();
  ShowState();
}

void TPulseGenForm::Stop() {
  Model.Stop();
  ShowState();
}

void TPulseGenForm::hideEvent(QHideEvent* event) {
  if (!event->spontaneous()) {
    Stop();
  }
  QDialog::hideEvent(event);
}

#include "tools/ui/voltmeterform.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHideEvent>
#include <QLabel>

TVoltmeterForm::TVoltmeterForm(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Voltmeter"));
  auto* grid = new QGridLayout(this);
  int lamp = 0;
  for (int i = 0; i < 9; ++i) {
    Captions[i] = new QLabel(QString::fromStdString(Model.Captions[i]), this);
    Values[i] = new QLabel(QString::fromStdString(Model.Values[i]), this);
    Values[i]->setMinimumWidth(110);
    grid->addWidget(Captions[i], i, 0);
    grid->addWidget(Values[i], i, 1);
    if (i >= 1 && i <= 7 && i != 4) {
      Lamps[lamp] = new QLabel(this);
      Lamps[lamp]->setFixedSize(12, 12);
      grid->addWidget(Lamps[lamp], i, 2);
      ++lamp;
    }
  }
  PowerCheck = new QCheckBox(QStringLiteral("P9 (Vcc/Vdd) On/Off"), this);
  grid->addWidget(PowerCheck, 9, 0, 1, 3);
  Timer.setInterval(100);
  connect(&Timer, &QTimer::timeout, this, [this] { Tick(); });
  connect(PowerCheck, &QCheckBox::toggled, this, [this](bool on) { Model.PowerOn = on; });
}

void TVoltmeterForm::SetCaptions(const TPinCaptions& captions) {
  Model.Captions = captions;
  for (int i = 0; i < 9; ++i)
    Captions[i]->setText(QString::fromStdString(captions[i]));
}

void TVoltmeterForm::Tick() {
  if (!Model.Tick() && !Link().Opened()) return;
  for (int i = 0; i < 9; ++i)
    Values[i]->setText(QString::fromStdString(Model.Values[i]));
  for (int i = 0; i < 6; ++i)
    Lamps[i]->setStyleSheet(Model.Lamps[i]
                                ? QStringLiteral("background: lime; border: 1px solid gray")
                                : QStringLiteral("background: green; border: 1px solid gray"));
}

void TVoltmeterForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Model.Show();
  PowerCheck->setChecked(false);
  Timer.start();
}

void TVoltmeterForm::hideEvent(QHideEvent* event) {
  if (!event->spontaneous()) {
    Timer.stop();
    Model.Close();
  }
  QDialog::hideEvent(event);
}

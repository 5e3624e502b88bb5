#include "tools/ui/hwtestform.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "tools/ui/selftestform.h"

THwTestForm::THwTestForm(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Hardware Test"));
  auto* tabs = new QTabWidget(this);
  auto* page = new QWidget(tabs);
  tabs->addTab(page, QStringLiteral("KVSP"));
  auto* grid = new QGridLayout(page);
  for (int i = 0; i < PinResultCount; ++i) {
    Boxes[i] = new QComboBox(page);
    if (i == 0)
      for (const char* item : THwTest::P1Items)
        Boxes[i]->addItem(QString::fromLatin1(item));
    else if (i == 7)
      for (const char* item : THwTest::P9Items)
        Boxes[i]->addItem(QString::fromLatin1(item));
    else {
      for (const char* item : THwTest::LogicItems)
        Boxes[i]->addItem(QString::fromLatin1(item));
      Boxes[i]->setCurrentIndex(2);
    }
    Values[i] = new QLabel(page);
    Values[i]->setMinimumWidth(110);
    grid->addWidget(new QLabel(QString::fromLatin1(PinResultNames[i]), page), i, 0);
    grid->addWidget(Boxes[i], i, 1);
    grid->addWidget(Values[i], i, 2);
    connect(Boxes[i], &QComboBox::currentIndexChanged, this, [this, i](int index) {
      // Takes effect at the next tick.
      if (i == 0)
        Model.P1 = index;
      else if (i == 7)
        Model.P9 = index;
      else
        Model.Logic[i - 1] = index;
    });
  }
  SelfTestButton = new QPushButton(QStringLiteral("Self Test"), this);
  auto* close = new QPushButton(QStringLiteral("&Close"), this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(SelfTestButton);
  buttons->addStretch();
  buttons->addWidget(close);
  layout->addLayout(buttons);
  Timer.setInterval(1000);
  connect(&Timer, &QTimer::timeout, this, [this] { Tick(); });
  connect(close, &QPushButton::clicked, this, &QDialog::close);
  OpenSelfTest = [this] {
    TSelfTestForm form(this);
    form.exec();
  };
  connect(SelfTestButton, &QPushButton::clicked, this, [this] {
    Timer.stop();
    OpenSelfTest();
    if (isVisible()) Timer.start();
  });
}

void THwTestForm::Tick() {
  if (!Model.Tick()) return;
  for (int i = 0; i < PinResultCount; ++i)
    Values[i]->setText(QString::fromStdString(Model.Values[i]));
}

void THwTestForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Timer.start();
}

void THwTestForm::hideEvent(QHideEvent* event) {
  if (!event->spontaneous()) {
    Timer.stop();
    Model.Close();
  }
  QDialog::hideEvent(event);
}

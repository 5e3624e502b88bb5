#include "families/ui/pic16frameview.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "families/ui/panelmirror.h"

TPIC16FrameView::TPIC16FrameView(TPIC16Frame& model, QWidget* parent)
    : TPanelView(parent), Frame(model) {
  setObjectName(QString::fromStdString(model.Name));
  auto* column = new QVBoxLayout(this);
  auto* areas = new QGridLayout;
  const auto addArea = [&](std::size_t slot, TPanelButton TPIC16Frame::*button,
                           TPanelCheck TPIC16Frame::*check, const char* name) {
    auto* box = new QCheckBox(this);
    box->setObjectName(QString::fromLatin1(name) + QStringLiteral("Check"));
    auto* speed = new QToolButton(this);
    speed->setObjectName(QString::fromLatin1(name) + QStringLiteral("Btn"));
    speed->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    speed->setToolButtonStyle(Qt::ToolButtonTextOnly);
    areas->addWidget(box, static_cast<int>(slot), 0);
    areas->addWidget(speed, static_cast<int>(slot), 1);
    Areas[slot] = {button, check, speed, box};
    connect(speed, &QToolButton::clicked, this, [this, button] { Press(Frame.*button); });
    connect(box, &QCheckBox::clicked, this, [this, check](bool checked) {
      QPointer<TPIC16FrameView> self(this);
      TPanelCheck& c = Frame.*check;
      c.Checked = checked;
      if (c.OnClick) c.OnClick();
      if (self) Refresh();
    });
  };
  addArea(0, &TPIC16Frame::ConfigAreaBtn, &TPIC16Frame::ConfigCheck, "Config");
  addArea(1, &TPIC16Frame::IDAreaBtn, &TPIC16Frame::IDCheck, "ID");
  addArea(2, &TPIC16Frame::ProgramAreaBtn, &TPIC16Frame::ProgramCheck, "Program");
  addArea(3, &TPIC16Frame::CalibrationAreaBtn, &TPIC16Frame::CalibrationCheck, "Calibration");
  addArea(4, &TPIC16Frame::EEPROMAreaBtn, &TPIC16Frame::EEPROMCheck, "EEPROM");
  column->addLayout(areas);

  const auto addButton = [&](std::size_t slot, TPanelButton TPIC16Frame::*member,
                             const char* name) {
    auto* button = new QPushButton(this);
    button->setObjectName(QString::fromLatin1(name));
    column->addWidget(button);
    Buttons[slot] = {member, button};
    connect(button, &QPushButton::clicked, this, [this, member] { Press(Frame.*member); });
  };
  addButton(0, &TPIC16Frame::ReadBtn, "ReadBtn");
  addButton(1, &TPIC16Frame::VerifyBtn, "VerifyBtn");
  addButton(2, &TPIC16Frame::ProgramBtn, "ProgramBtn");
  addButton(3, &TPIC16Frame::BlankCheckBtn, "BlankCheckBtn");
  addButton(4, &TPIC16Frame::ProtectionBtn, "DisableProtectionBtn");
  addButton(5, &TPIC16Frame::EraseEEPROMBtn, "EraseEEPROMBtn");
  column->addStretch();

  QPointer<TPIC16FrameView> self(this);
  Frame.OnChanged = [self] {
    if (self) self->Refresh();
  };
  Refresh();
}

void TPIC16FrameView::Press(TPanelButton& button) {
  QPointer<TPIC16FrameView> self(this);
  button.Click();
  if (self) Refresh();
}

void TPIC16FrameView::Refresh() {
  for (const TAreaLink& area : Areas) {
    MirrorButton(area.ButtonWidget, Frame.*(area.Button));
    const TPanelCheck& check = Frame.*(area.Check);
    area.CheckWidget->setChecked(check.Checked);
    area.CheckWidget->setEnabled(check.Enabled);
    area.CheckWidget->setHidden(!check.Visible);
    area.CheckWidget->setToolTip(QString::fromStdString(check.Caption));
  }
  for (const TButtonLink& link : Buttons)
    MirrorButton(link.Widget, Frame.*(link.Button));
}

QPushButton* TPIC16FrameView::FindButton(const QString& caption) const {
  for (const TButtonLink& link : Buttons)
    if (link.Widget->text() == caption) return link.Widget;
  return nullptr;
}

QToolButton* TPIC16FrameView::FindAreaButton(const QString& caption) const {
  for (const TAreaLink& area : Areas)
    if (area.ButtonWidget->text() == caption) return area.ButtonWidget;
  return nullptr;
}

QCheckBox* TPIC16FrameView::FindCheck(const QString& caption) const {
  for (const TAreaLink& area : Areas)
    if (area.CheckWidget->toolTip() == caption) return area.CheckWidget;
  return nullptr;
}

void TPIC16FrameView::showEvent(QShowEvent* event) {
  Refresh();
  QWidget::showEvent(event);
}

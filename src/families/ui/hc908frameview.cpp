#include "families/ui/hc908frameview.h"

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

Thc908FrameView::Thc908FrameView(Thc908Frame& model, QWidget* parent)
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
  grid->addWidget(new QLabel(QString::fromStdString(model.BaudLabel), this), 2, 0);
  Baud = new QComboBox(this);
  Baud->setObjectName(QStringLiteral("BaudBox"));
  Baud->setEditable(true);
  Baud->setInsertPolicy(QComboBox::NoInsert);
  auto* digits = new THexKeyFilter(Baud, THexKeyFilter::Digits);
  digits->OnReject = [this] { Beep(); };
  Baud->lineEdit()->installEventFilter(digits);
  grid->addWidget(Baud, 2, 1);
  column->addLayout(grid);

  auto addButton = [&](TPanelButton Thc908Frame::*member, const char* name, int slot) {
    auto* button = new QPushButton(this);
    button->setObjectName(QString::fromLatin1(name));
    column->addWidget(button);
    Buttons[static_cast<std::size_t>(slot)] = {member, button};
    connect(button, &QPushButton::clicked, this, [this, member] {
      QPointer<Thc908FrameView> self(this);
      (Frame.*member).Click();
      if (self) Refresh();
    });
  };
  addButton(&Thc908Frame::AutoBaudBtn, "AutoBaudBtn", 0);

  Security = new QCheckBox(this);
  Security->setObjectName(QStringLiteral("SecurityCheck"));
  column->addWidget(Security);
  SecurityEdit1 = new QLineEdit(this);
  SecurityEdit1->setObjectName(QStringLiteral("SecurityEdit"));
  SecurityEdit1->setInputMask(QStringLiteral("HH-HH-HH-HH-HH-HH-HH-HH"));
  auto* hex = new THexKeyFilter(SecurityEdit1);
  hex->OnReject = [this] { Beep(); };
  SecurityEdit1->installEventFilter(hex);
  column->addWidget(SecurityEdit1);

  EEPROMRadio1 = new QRadioButton(this);
  EEPROMRadio1->setObjectName(QStringLiteral("EEPROMRadio"));
  AllMemRadio1 = new QRadioButton(this);
  AllMemRadio1->setObjectName(QStringLiteral("AllMemRadio"));
  column->addWidget(EEPROMRadio1);
  column->addWidget(AllMemRadio1);

  addButton(&Thc908Frame::ReadBtn, "ReadBtn", 1);
  addButton(&Thc908Frame::VerifyBtn, "VerifyBtn", 2);
  ModifiedOnly = new QCheckBox(this);
  ModifiedOnly->setObjectName(QStringLiteral("ProgramModifiedOnlyCheck"));
  column->addWidget(ModifiedOnly);
  addButton(&Thc908Frame::ProgramBtn, "ProgramBtn", 3);
  addButton(&Thc908Frame::EraseFlashBtn, "EraseFlashBtn", 4);
  column->addStretch();

  const auto checkBox = [this](QCheckBox* box, TPanelCheck& check) {
    connect(box, &QCheckBox::clicked, this, [this, &check](bool checked) {
      QPointer<Thc908FrameView> self(this);
      check.Checked = checked;
      if (check.OnClick) check.OnClick();
      if (self) Refresh();
    });
  };
  checkBox(ModifiedOnly, Frame.ProgramModifiedOnlyCheck);
  checkBox(Security, Frame.SecurityCheck);
  connect(EEPROMRadio1, &QRadioButton::clicked, this, [this] { Frame.SelectArea(true); });
  connect(AllMemRadio1, &QRadioButton::clicked, this, [this] { Frame.SelectArea(false); });
  connect(Baud, &QComboBox::currentTextChanged, this, [this](const QString& text) {
    if (Mirroring) return;
    Frame.SetBaudText(text.toStdString());
  });
  connect(SecurityEdit1, &QLineEdit::editingFinished, this, [this] { SecurityEdited(); });
  connect(StartEdit1, &QLineEdit::textEdited, this,
          [this](const QString& text) { RangeEdited(StartEdit1, true, text); });
  connect(EndEdit1, &QLineEdit::textEdited, this,
          [this](const QString& text) { RangeEdited(EndEdit1, false, text); });

  QPointer<Thc908FrameView> self(this);
  Frame.OnChanged = [self] {
    if (self) self->Refresh();
  };
  Frame.OnBeep = [self] {
    if (self) self->Beep();
  };
  Refresh();
}

QLineEdit* Thc908FrameView::MakeHexEdit(const char* name) {
  auto* edit = new QLineEdit(this);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setMaxLength(8);
  auto* filter = new THexKeyFilter(edit);
  filter->OnReject = [this] { Beep(); };
  edit->installEventFilter(filter);
  return edit;
}

void Thc908FrameView::Beep() {
  if (OnBeep) OnBeep();
}

void Thc908FrameView::SecurityEdited() {
  // An incomplete mask is not a code: beep and show the one in use.
  if (!Frame.SetSecurityText(SecurityEdit1->text().toStdString())) Beep();
  Refresh();
}

void Thc908FrameView::RangeEdited(QLineEdit* edit, bool start, const QString& text) {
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

void Thc908FrameView::Refresh() {
  Mirroring = true;
  SetTextIfDiffers(StartEdit1, Frame.StartText);
  SetTextIfDiffers(EndEdit1, Frame.EndText);
  QStringList items;
  for (const std::string& item : Frame.BaudItems)
    items << QString::fromStdString(item);
  QStringList shown;
  for (int i = 0; i < Baud->count(); ++i)
    shown << Baud->itemText(i);
  if (shown != items) {
    Baud->clear();
    Baud->addItems(items);
  }
  const QString baud = QString::fromStdString(Frame.BaudText);
  if (Baud->currentText() != baud) Baud->setCurrentText(baud);
  Security->setText(QString::fromStdString(Frame.SecurityCheck.Caption));
  Security->setChecked(Frame.SecurityCheck.Checked);
  if (!SecurityEdit1->hasFocus()) SetTextIfDiffers(SecurityEdit1, Frame.SecurityText);
  SecurityEdit1->setEnabled(Frame.SecurityCheck.Checked);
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

QPushButton* Thc908FrameView::FindButton(const QString& caption) const {
  for (const TButtonLink& link : Buttons)
    if (link.Widget->text() == caption) return link.Widget;
  return nullptr;
}

void Thc908FrameView::showEvent(QShowEvent* event) {
  Refresh();
  QWidget::showEvent(event);
}

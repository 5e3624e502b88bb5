#include "families/ui/hc908frameview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "families/ui/hexkeyfilter.h"
#include "families/ui/panelmirror.h"

Thc908FrameView::Thc908FrameView(Thc908Frame& model, QWidget* parent)
    : TRangePanelView(model, model, parent), Frame(model) {
  auto* column = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  AddRangeRows(grid);
  grid->addWidget(new QLabel(QString::fromStdString(model.BaudLabel), this), 2, 0);
  Baud = MakeDigitsBox("BaudBox");
  grid->addWidget(Baud, 2, 1);
  column->addLayout(grid);

  AddButton(Frame.AutoBaudBtn, "AutoBaudBtn", column);
  Security = AddCheck(Frame.SecurityCheck, "SecurityCheck", column);
  SecurityEdit1 = new QLineEdit(this);
  SecurityEdit1->setObjectName(QStringLiteral("SecurityEdit"));
  SecurityEdit1->setInputMask(QStringLiteral("HH-HH-HH-HH-HH-HH-HH-HH"));
  auto* hex = new THexKeyFilter(SecurityEdit1);
  hex->OnReject = [this] { Beep(); };
  SecurityEdit1->installEventFilter(hex);
  column->addWidget(SecurityEdit1);

  EEPROMRadio1 = AddRadio(Frame.EEPROMRadio, "EEPROMRadio", column,
                          [this] { Frame.SelectArea(true); });
  AllMemRadio1 = AddRadio(Frame.AllMemRadio, "AllMemRadio", column,
                          [this] { Frame.SelectArea(false); });
  AddButton(Frame.ReadBtn, "ReadBtn", column);
  AddButton(Frame.VerifyBtn, "VerifyBtn", column);
  ModifiedOnly = AddCheck(Frame.ProgramModifiedOnlyCheck, "ProgramModifiedOnlyCheck", column);
  AddButton(Frame.ProgramBtn, "ProgramBtn", column);
  AddButton(Frame.EraseFlashBtn, "EraseFlashBtn", column);
  column->addStretch();

  connect(Baud, &QComboBox::currentTextChanged, this,
          [this](const QString& text) { Frame.SetBaudText(text.toStdString()); });
  connect(SecurityEdit1, &QLineEdit::editingFinished, this, [this] { SecurityEdited(); });
  ConnectModel();
}

void Thc908FrameView::SecurityEdited() {
  // An incomplete mask is not a code: beep and show the one in use.
  if (!Frame.SetSecurityText(SecurityEdit1->text().toStdString())) Beep();
  Refresh();
}

void Thc908FrameView::Refresh() {
  MirrorCommon();
  MirrorItems(Baud, Frame.BaudItems, Frame.BaudText);
  if (!SecurityEdit1->hasFocus()) SetTextIfDiffers(SecurityEdit1, Frame.SecurityText);
  SecurityEdit1->setEnabled(Frame.SecurityCheck.Checked);
}

#include "families/ui/e2memframeview.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "families/ui/panelmirror.h"

TE2MemoryFrameView::TE2MemoryFrameView(Te2memoryFrame& model, QWidget* parent)
    : TRangePanelView(model, model, parent), Frame(model) {
  auto* column = new QVBoxLayout(this);
  auto* range = new QGridLayout;
  AddRangeRows(range);
  column->addLayout(range);

  AddButton(Frame.ReadBtn, "ReadBtn", column);
  AddButton(Frame.VerifyBtn, "VerifyBtn", column);
  ProgramModifiedOnlyCheck =
      AddCheck(Frame.ProgramModifiedOnlyCheck, "ProgramModifiedOnlyCheck", column);
  AddButton(Frame.ProgramBtn, "ProgramBtn", column);
  AddButton(Frame.BlankCheckBtn, "BlankCheckBtn", column);
  AddButton(Frame.EraseBtn, "EraseBtn", column);

  auto* reg = new QHBoxLayout;
  RegisterLabel1 = new QLabel(this);
  RegisterLabel1->setObjectName(QStringLiteral("RegisterLabel"));
  reg->addWidget(RegisterLabel1);
  RegisterEdit1 = MakeHexEdit("RegisterEdit", 2);
  RegisterEdit1->setMaximumWidth(RegisterEdit1->fontMetrics().horizontalAdvance(u'W') * 4);
  reg->addWidget(RegisterEdit1);
  reg->addStretch();
  column->addLayout(reg);
  AddButton(Frame.ReadStatusRegisterBtn, "ReadStatusRegisterBtn", column);
  AddButton(Frame.WriteStatusRegisterBtn, "WriteStatusRegisterBtn", column);
  AddButton(Frame.ClearProtectRegisterBtn, "ClearProtectRegisterBtn", column);
  column->addStretch();

  connect(RegisterEdit1, &QLineEdit::textEdited, this,
          [this](const QString& text) { RegisterEdited(text); });
  ConnectModel();
}

void TE2MemoryFrameView::RegisterEdited(const QString& text) {
  const std::string typed = UpperInPlace(RegisterEdit1, text).toStdString();
  Frame.SelectAllRequested = false;
  const bool accepted = Frame.RegisterEditChange(typed);
  Refresh();
  if (!accepted) {
    // Refresh put the last good value back.
    RegisterEdit1->selectAll();
    Frame.SelectAllRequested = false;
  }
}

void TE2MemoryFrameView::Refresh() {
  MirrorCommon();
  RegisterLabel1->setText(QString::fromStdString(Frame.RegisterLabel));
  RegisterLabel1->setHidden(!Frame.RegisterLabelVisible);
  RegisterEdit1->setHidden(!Frame.RegisterEditVisible);
  SetTextIfDiffers(RegisterEdit1, Frame.RegisterText);
}

#pragma once

#include "families/e2memframe.h"
#include "families/ui/rangepanelview.h"

// The serial-memory panel over its model: the "Start"/"End" edits, the
// operation buttons, "Program Modified Only" and the status register.
class TE2MemoryFrameView : public TRangePanelView {
  Q_OBJECT
public:
  explicit TE2MemoryFrameView(Te2memoryFrame& model, QWidget* parent = nullptr);

  void Refresh() override; // widgets := model
  QCheckBox* ProgramModifiedOnlyBox() const { return ProgramModifiedOnlyCheck; }
  QLineEdit* RegisterEdit() const { return RegisterEdit1; }
  QLabel* RegisterLabel() const { return RegisterLabel1; }
  Te2memoryFrame& Model() const { return Frame; }

private:
  void RegisterEdited(const QString& text);

  Te2memoryFrame& Frame;
  QLabel* RegisterLabel1 = nullptr;
  QLineEdit* RegisterEdit1 = nullptr;
  QCheckBox* ProgramModifiedOnlyCheck = nullptr;
};

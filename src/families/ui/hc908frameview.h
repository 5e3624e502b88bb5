#pragma once

#include "families/hc908frame.h"
#include "families/ui/rangepanelview.h"

// The HC908 memory panel over its model: "Start"/"End", the "Baud" box
// (digits and backspace only, its value taken on every change), "Security
// Bytes" with the eight-group mask edit (hexadecimal keys only, its text taken
// when it loses focus), the "EEPROM" / "All Memory" radio buttons, Read,
// Verify, Program, "Erase Flash", "Auto Baud Rate" and "Program Modified Only".
class Thc908FrameView : public TRangePanelView {
  Q_OBJECT
public:
  explicit Thc908FrameView(Thc908Frame& model, QWidget* parent = nullptr);

  void Refresh() override;
  QComboBox* BaudBox() const { return Baud; }
  QCheckBox* SecurityBox() const { return Security; }
  QLineEdit* SecurityEdit() const { return SecurityEdit1; }
  QRadioButton* EEPROMRadio() const { return EEPROMRadio1; }
  QRadioButton* AllMemRadio() const { return AllMemRadio1; }
  QCheckBox* ProgramModifiedOnlyBox() const { return ModifiedOnly; }

private:
  void SecurityEdited();

  Thc908Frame& Frame;
  QComboBox* Baud = nullptr;
  QCheckBox* Security = nullptr;
  QLineEdit* SecurityEdit1 = nullptr;
  QRadioButton* EEPROMRadio1 = nullptr;
  QRadioButton* AllMemRadio1 = nullptr;
  QCheckBox* ModifiedOnly = nullptr;
};

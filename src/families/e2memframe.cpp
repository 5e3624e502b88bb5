#include "families/e2memframe.h"

#include <cctype>
#include <cstdint>
#include <cstdio>

Te2memoryFrame::Te2memoryFrame() : TPanel(KindName, "E2MemoryBaseFrame") {
  Buttons = {&ReadBtn,
             &VerifyBtn,
             &ProgramBtn,
             &BlankCheckBtn,
             &EraseBtn,
             &ReadStatusRegisterBtn,
             &WriteStatusRegisterBtn,
             &ClearProtectRegisterBtn};
  Checks = {&ProgramModifiedOnlyCheck};
  Inputs["range"] = RangeInput(*this);
}

bool Te2memoryFrame::RegisterEditChange(const std::string& text) {
  int v = 0;
  if (!ReadHexEdit(text, v) || v < 0 || v > 0xFF) {
    if (OnBeep) OnBeep();
    SelectAllRequested = true;
    Changed(); // the edit's undo keeps the previous text
    return false;
  }
  RegisterText = text;
  Changed();
  return true;
}

int Te2memoryFrame::RegisterValue() const {
  int v = 0;
  if (!ReadHexEdit(RegisterText, v) || v < 0) return 0;
  return v & 0xFF;
}

void Te2memoryFrame::SetRegisterValue(int value) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%2.2X", static_cast<unsigned>(value & 0xFF));
  RegisterText = buf;
  Changed();
}

void Te2memoryFrame::SetCapacities(int memCapacity, int eepromCapacity) {
  MemCapacity = memCapacity;
  EepromCapacity = eepromCapacity;
  Changed();
}

void Te2memoryFrame::ShowStatusRegister(bool visible) {
  ReadStatusRegisterBtn.Visible = visible;
  WriteStatusRegisterBtn.Visible = visible;
  RegisterLabelVisible = visible;
  RegisterEditVisible = visible;
  Changed();
}

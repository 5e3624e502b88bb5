#include "families/mws.h"

#include "families/framedpage.h"

void TMWS::SetModule(TDevicePage* page) {
  TMW::SetModule(page);
  if (!MemoryFrame) return;
  SetPinNames({"Unused", "CLK", "DO", "PE", "Vss", "DI", "CS", "PRE", "Vcc"});
  Te2memoryFrame& f = *MemoryFrame;
  f.ReadStatusRegisterBtn.Caption = "Read Protect Register";
  f.WriteStatusRegisterBtn.Caption = "Write Protect Register";
  f.ClearProtectRegisterBtn.Visible = true;
  f.ShowStatusRegister(true);
}

TTaskResult TMWS::InitConnection() {
  const TTaskResult r = TMW::InitConnection();
  if (r != trSuccess) return r;
  return SendConnectFrame(CmdMwConnectProtect, 0, 0);
}

TTaskResult TMWS::ReadStatusRegister() {
  return ReadRegister(CmdMwReadProtect);
}

TTaskResult TMWS::WriteStatusRegister() {
  return WriteRegister(CmdMwWriteProtect);
}

TTaskResult TMWS::ClearProtectRegister() {
  return SendErase(CmdMwClearProtect, 0);
}

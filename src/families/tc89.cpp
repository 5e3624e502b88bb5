#include "families/tc89.h"

#include "link/protocol/mismemcmds.h"

void TTC89::SetModule(TDevicePage* page) {
  TE2MisMem::SetModule(page);
  ShowPanel({"Unused", "CLK", "DO", "ORG", "GND", "DI", "CS", "Unused", "Vcc"});
}

TTaskResult TTC89::InitConnection() {
  const TTaskResult r = TE2MisMem::InitConnection();
  if (r != trSuccess) return r;
  return Connect(MisCommand(MisGroupTC89, MisOpConnect));
}

TTaskResult TTC89::EraseAll() {
  return SendErase(MisCommand(MisGroupTC89, MisOpChipErase), 0);
}

// KX1: a family added from files of its own. Its class on the MCU panel and
// loops, its catalogue row and its registration; the virtual part is in
// kx1part.cpp, the command words in kx1cmds.h and the module in the one line
// of link/modules.def.
#include <algorithm>

#include "families/familyregistry.h"
#include "families/hc05frame.h"
#include "families/serialbootmcu.h"
#include "kx1cmds.h"

namespace {

class TKX1 : public TSerialBootMCU {
public:
  explicit TKX1(const TDevInfo& info)
      : TSerialBootMCU(info, tmKX1, {CmdKx1ReadBlock, CmdKx1WriteBlock, Kx1MaxBlock, false}) {
    McuTraits.PinNames = {"", "TxD", "RxD", "BOOT/Vpp", "Vss", "", "RESET", "", "Vdd"};
  }

  // Sync: the part answers with its identity or is not a KX1.
  TTaskResult ConnectRead() override {
    TFrame reply{};
    const TTaskResult r = SendBootConnect(
        CmdKx1Sync, Kx1BootVoltsLow, Kx1BootVoltsHigh,
        [this](TFrame& request) { request[Kx1PowerUp] = PowerSetupByte(); }, reply);
    if (r != trSuccess) return r;
    if (!std::equal(Kx1IdentityBytes.begin(), Kx1IdentityBytes.end(),
                    reply.begin() + Kx1Identity)) {
      Link().ReportResult(trDevTimeout);
      return trDevTimeout;
    }
    return r;
  }
  TTaskResult ConnectWrite() override { return ConnectRead(); }
};

TDevInfo Kx1Row() {
  TDevInfo row;
  row.DevClass = "kx1f"; // the class code, stated rather than read off the identifier
  row.ID = "kx1f4k";
  row.Name = "KX1";
  row.Descr = "Flash:4096";
  row.e2len = 8;
  row.e2cap = Kx1FlashSize;
  row.e2org = 8;
  row.e2Opr = TE2Opr{oRead, oWrite, oEEPROM, oNoOscillator, oNoAllMemory, oTestConnection};
  row.DevFilter = TDevGroup{oAllDev};
  row.MemCap = Kx1FlashSize;
  row.Settings = 1; // the MCU times layout
  row.ResetTime0 = 100;
  row.ResetTime1 = 100;
  row.PowerSetupTime = 100;
  return row;
}

TFamilyRegistration KX1Family() {
  return {"KX1 serial boot", THC05Frame::KindName, {{"kx1f", FactoryOf<TKX1>()}}, {Kx1Row()}};
}

const TFamilyRegistrar Registrar(KX1Family);

} // namespace

#include "families/st6240.h"

#include <algorithm>

#include "link/protocol/stcmds.h"

TST6240::TST6240(const TDevInfo& info)
    : TSerialBootMCU(info, tmST, {CmdStRead, CmdStWrite, StMaxRead, false}) {
  McuTraits.PinNames = {"", "PA7", "OSCin", "Test/Vpp", "Vss", "PA6", "RESET", "PA5", "Vdd"};
}

TTaskResult TST6240::ConnectRead() {
  if (!Link().SetBitRate(StBitRate) || !Link().SetWaitTime(StWaitTime)) return trUSBError;
  TFrame reply{};
  const TTaskResult r = SendBootConnect(
      CmdStConnect, StBootVoltsLow, StBootVoltsHigh,
      [this](TFrame& request) {
        request[StPowerSetup] = PowerSetupByte();
        request[StWriteMs] = static_cast<std::uint8_t>(std::min<std::uint32_t>(e2Tw / 1000u, 0xFF));
        request[StCycleTime] = static_cast<std::uint8_t>(e2Tc & 0xFF);
        request[StOrg] = e2org;
        request[StAddressBits] = e2len;
        request[StSlave] = I2CSlave;
      },
      reply);
  if (r != trSuccess) return r;
  if (!std::equal(StIdentityBytes.begin(), StIdentityBytes.end(), reply.begin() + StIdentity)) {
    Link().ReportResult(trDevTimeout);
    return trDevTimeout;
  }
  return r;
}

TTaskResult TST6240::ConnectWrite() {
  const TTaskResult r = ConnectRead();
  if (r != trSuccess) return r;
  TFrame request = MakeRequest(CmdStProgramMode);
  TFrame reply{};
  return Link().SendCommand(request, reply, true);
}

#include "families/tms370cx5x.h"

#include "link/protocol/tmscmds.h"

TTMS370Cx5x::TTMS370Cx5x(const TDevInfo& info)
    : TSerialBootMCU(info, tmTMS, {CmdTmsRead, CmdTmsWrite, TmsMaxRead, false}) {
  McuTraits.PinNames = {"MC", "", "", "NEC/MOT", "Vss", "SCIRxD", "RESET", "EDS", "Vdd"};
}

TTaskResult TTMS370Cx5x::ConnectRead() {
  if (!Link().SetBitRate(TmsBitRate) || !Link().SetWaitTime(TmsWaitTime)) return trUSBError;
  TFrame reply{};
  return SendBootConnect(
      CmdTmsConnect, TmsBootVoltsLow, TmsBootVoltsHigh,
      [this](TFrame& request) {
        request[TmsPowerSetup] = PowerSetupByte();
        request[TmsWriteMs] =
            static_cast<std::uint8_t>(std::min<std::uint32_t>(e2Tw / 1000u, 0xFF));
        request[TmsCycleTime] = static_cast<std::uint8_t>(e2Tc & 0xFF);
        request[TmsOrg] = e2org;
        request[TmsAddressBits] = e2len;
        request[TmsSlave] = I2CSlave;
      },
      reply);
}

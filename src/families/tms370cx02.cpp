#include "families/tms370cx02.h"

#include "link/protocol/tms2cmds.h"

TTMS370Cx02::TTMS370Cx02(const TDevInfo& info)
    : TTMS370Cx02(info, {CmdTms2Read, CmdTms2Write, Tms2MaxRead, false}) {}

TTMS370Cx02::TTMS370Cx02(const TDevInfo& info, TBlockCommands commands)
    : TSerialBootMCU(info, tmTMS2, commands) {
  McuTraits.PinNames = {"MC", "", "", "NEC/MOT", "Vss", "SCIRxD", "RESET", "EDS", "Vdd"};
}

std::array<std::uint8_t, 3> TTMS370Cx02::WatchdogBytes() const {
  const std::uint8_t reset = TMS_WDRST != 0 ? TMS_WDRST : Tms2DefaultWdRst;
  if (TMS_WDPrescaleAdr != 0 && TMS_WDPrescaleData != 0)
    return {reset, TMS_WDPrescaleAdr, TMS_WDPrescaleData};
  return {reset, Tms2DefaultWdPrescaleAdr, Tms2DefaultWdPrescaleData};
}

void TTMS370Cx02::FillTimes(TFrame& request) const {
  request[Tms2PowerSetup] = PowerSetupByte();
  request[Tms2Reset0] = static_cast<std::uint8_t>(ResetTime0 & 0xFF);
  request[Tms2Reset1] = static_cast<std::uint8_t>(ResetTime1 & 0xFF);
  request[Tms2WriteMs] = static_cast<std::uint8_t>(std::min<std::uint32_t>(e2Tw / 1000u, 0xFF));
}

TTaskResult TTMS370Cx02::Connect() {
  TFrame reply{};
  return SendBootConnect(
      CmdTms2Connect, Tms2BootVoltsLow, Tms2BootVoltsHigh,
      [this](TFrame& request) {
        FillTimes(request);
        const auto watchdog = WatchdogBytes();
        request[Tms2WdRst] = watchdog[0];
        request[Tms2WdPrescaleAdr] = watchdog[1];
        request[Tms2WdPrescaleData] = watchdog[2];
      },
      reply);
}

#include "families/cr16mcs.h"

#include "editor/delphifmt.h"
#include "link/protocol/cr16cmds.h"
#include "shell/appservices.h"

// The operations load tmCR16, and so does every other path through Module
// (connection test, scripts): the group lives in that module alone.
TCR16MCS::TCR16MCS(const TDevInfo& info)
    : TSerialBootMCU(info, tmCR16, {CmdCr16Read, CmdCr16Write, Cr16MaxRead, true}) {
  McuTraits.PinNames = {"Unused", "TDX1", "RDX1", "Unused", "Vss", "ENV0", "RESET", "Unused", "Vdd"};
  McuTraits.OffersBlankCheck = false;
}

TTaskResult TCR16MCS::ConnectRead() {
  if (!Link().StartSerialLink(Cr16WaitTime, Cr16BitRate)) return trUSBError;
  TFrame reply{};
  TTaskResult r = SendBootConnect(
      CmdCr16Connect, Cr16BootVoltsLow, Cr16BootVoltsHigh,
      [this](TFrame& request) {
        request[Cr16PowerSetup] = PowerSetupByte();
        request[Cr16Reset0] = static_cast<std::uint8_t>(ResetTime0 & 0xFF);
        request[Cr16Reset1] = static_cast<std::uint8_t>(ResetTime1 & 0xFF);
      },
      reply);
  if (r != trSuccess) return r;
  TFrame request = MakeRequest(CmdCr16SetupBaud);
  request[Cr16SetupByte] = Cr16SetupValue;
  reply.fill(0);
  r = Link().SendCommand(request, reply, true);
  if (r == trSuccess)
    Services().AddMessage(
        Format("Setupbaud pass: %2.2X", {static_cast<int>(reply[Cr16SetupAnswer])}));
  return r;
}

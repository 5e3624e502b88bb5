#include "families/tms374c003.h"

#include "link/protocol/tms2cmds.h"

TTMS374C003::TTMS374C003(const TDevInfo& info)
    : TTMS370Cx02(info, {CmdTms4Read, CmdTms4Write, Tms2MaxRead, false}) {}

TTaskResult TTMS374C003::Connect() {
  TFrame reply{};
  return SendBootConnect(
      CmdTms4Connect, Tms2BootVoltsLow, Tms2BootVoltsHigh,
      [this](TFrame& request) { FillTimes(request); }, reply);
}

#include "families/m68hc05e.h"

TMC68HC05E::TMC68HC05E(const TDevInfo& info) : TMC68HC05B(info) {
  const bool ver1 = e2Opr.Contains(oVer1);
  const TTalkerFamily family = ver1 ? TTalkerFamily::HC05EVer1 : TTalkerFamily::HC05E;
  ReadTalker = TalkerOf(family, false, 37);
  WriteTalker = TalkerOf(family, true, 93);
  McuTraits.PinNames = {"IRQ", "PB1", "PB0",   "Unused",
          "Vss", "PC2", "RESET", e2Opr.Contains(oVer1) ? "PC3,PC4" : "PC3",
          "Vdd"};
}

TTaskResult TMC68HC05E::StartTalkerE(const TTalker& talker) {
  TFrame reply{};
  const TTaskResult r = SendStart(CmdMotStartTalkerE, talker.Size, reply);
  if (r != trSuccess) return r;
  if (reply[MotTalkerAnswer] != MotTalkerAnswerByte) {
    Link().ReportResult(trBootError);
    return trBootError;
  }
  return trSuccess;
}

TTaskResult TMC68HC05E::ConnectRead() {
  const float rate = BitRateOf(Oscillator());
  if (DownloadTalker(ReadTalker) != trSuccess) return trUSBError;
  const TTaskResult r = SendConnect(CmdMotConnect);
  if (r != trSuccess) return r;
  if (!Link().StartSerialLink(3000, rate)) return trUSBError;
  return StartTalkerE(ReadTalker);
}

TTaskResult TMC68HC05E::ConnectWrite() {
  const float rate = BitRateOf(Oscillator());
  if (!Link().StartSerialLink(3000, rate)) return trUSBError;
  if (DownloadTalker(WriteTalker) != trSuccess) return trUSBError;
  const TTaskResult r = SendConnect(CmdMotConnect);
  if (r != trSuccess) return r;
  return StartTalkerE(WriteTalker);
}

#include "families/m68hc05b.h"

#include <algorithm>

#include "shell/appservices.h"

TMC68HC05B::TMC68HC05B(const TDevInfo& info, const TMcuTraits& traits)
    : TMcuFamily(info, traits) {
  ReadTalker = TalkerOf(TTalkerFamily::HC05B, false, 57);
  WriteTalker = TalkerOf(TTalkerFamily::HC05B, true, 128);
}

TMcuTraits TMC68HC05B::Traits05B() {
  TMcuTraits t;
  t.PinNames = {"IRQ", "TxD", "RxD", "TCAP1", "Vss", "PD3", "RESET", "PD4", "Vdd"};
  return t;
}

TTaskResult TMC68HC05B::SendConnect(std::uint16_t command, std::uint8_t byte2) {
  TFrame request = MakeRequest(command, 0, byte2);
  request[MotPowerSetup] =
      static_cast<std::uint8_t>(std::min<std::uint32_t>(PowerSetupTime / 10u, 0xFF));
  request[MotReset0] = static_cast<std::uint8_t>(ResetTime0 & 0xFF);
  request[MotReset1] = static_cast<std::uint8_t>(ResetTime1 & 0xFF);
  TUSBInt::SetPinLimits(request, ConnectionFrame->PowerPreset, MotBootVoltsLow, MotBootVoltsHigh);
  TFrame reply{};
  const TTaskResult r = Link().SendCommand(request, reply, true);
  TPinResults results;
  TUSBInt::DecodePinResults(reply, results);
  ConnectionFrame->ShowPinResults(results, true);
  return r;
}

TTaskResult TMC68HC05B::SendStart(std::uint16_t command, std::uint8_t size, TFrame& reply) {
  TFrame request = MakeRequest(command);
  request[MotTalkerLength] = size;
  reply.fill(0);
  return Link().SendCommand(request, reply, true);
}

TTaskResult TMC68HC05B::ConnectRead() {
  const float rate = BitRateOf(Oscillator());
  if (DownloadTalker(ReadTalker) != trSuccess) return trUSBError;
  TTaskResult r = SendConnect(CmdMotConnect);
  if (r != trSuccess) return r;
  if (!Link().StartSerialLink(3000, rate)) return trUSBError;
  TFrame reply{};
  r = SendStart(CmdMotStartTalker, ReadTalker.Size, reply);
  if (r != trSuccess) return r;
  // The talker's first read tells that it runs; the bytes are not kept.
  std::uint8_t scratch[MotMaxRead];
  std::uint8_t done = 0;
  return ReadAt(0x51, 4, scratch, done);
}

TTaskResult TMC68HC05B::ConnectWrite() {
  const float rate = BitRateOf(Oscillator());
  if (!Link().StartSerialLink(3000, rate)) return trUSBError;
  if (DownloadTalker(WriteTalker) != trSuccess) return trUSBError;
  const TTaskResult r = SendConnect(CmdMotConnect);
  if (r != trSuccess) return r;
  TFrame reply{};
  return SendStart(CmdMotStartTalker, WriteTalker.Size, reply);
}

TTaskResult TMC68HC05B::TestConnectionOnce() {
  const float rate = BitRateOf(Oscillator());
  if (!Link().StartSerialLink(100, rate)) return trUSBError;
  if (DownloadTalker(WriteTalker) != trSuccess) return trUSBError;
  TTaskResult r = SendConnect(CmdMotConnect);
  if (r != trSuccess) return r;
  TFrame reply{};
  r = SendStart(CmdMotStartTalker, WriteTalker.Size, reply);
  if (r != trSuccess) return r;
  // The test write puts back the byte that is there: a user's EEPROM byte
  // survives the test.
  int offset = TestWriteOffset();
  std::uint8_t kept = 0xFF, done = 0;
  r = ReadAt(static_cast<std::uint32_t>(BaseAddress() + offset), 1, &kept, done);
  if (r != trSuccess) return r;
  return WriteBlock(offset, &kept, 1);
}

#include "families/m68hc11k.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "devices/taskexec.h"
#include "link/linksettingsguard.h"
#include "shell/appservices.h"

TMC68HC11K::TMC68HC11K(const TDevInfo& info) : TMC68HC05B(info, Traits11K()) {
  ReadTalker = TalkerOf(TTalkerFamily::HC11K, false, 59);
  WriteTalker = TalkerOf(TTalkerFamily::HC11K, true, 114);
}

TMcuTraits TMC68HC11K::Traits11K() {
  TMcuTraits t;
  // The bootstrap rate is found by the probes when the box says "Auto".
  t.NeedsOscillator = false;
  t.PinNames = {"Unused", "TxD", "RxD", "Unused", "Vss", "MODB", "RESET", "MODA", "Vdd"};
  return t;
}

// Rounding halves to even, so candidate 3 is 38402.
float TMC68HC11K::ProbeRate(int i) {
  return static_cast<float>(std::nearbyint(1843320.0 / (16.0 * i)));
}

float TMC68HC11K::MeasuredRate(std::uint32_t c) {
  return static_cast<float>(std::nearbyint(1e9 / (c * MotMeasureUnitNs)));
}

std::uint32_t TMC68HC11K::WaitTimeOf(float rate) {
  // The link's wait time is a whole number; a rate near 0 must not turn into
  // an infinite or wrapped one.
  const double t = std::nearbyint(1000.0 / static_cast<double>(rate));
  if (!(t >= 0)) return 0;
  return static_cast<std::uint32_t>(std::min(t, double{std::numeric_limits<std::uint32_t>::max()}));
}

TTaskResult TMC68HC11K::SetupBaud(float& rate) {
  if (rate != 0) {
    if (!Link().SetBitRate(rate)) return trUSBError;
    if (!Link().SetWaitTime(WaitTimeOf(rate))) return trUSBError;
    return trSuccess;
  }
  TTaskResult r = trDevTimeout;
  std::uint32_t c = 0;
  for (int i = 1; i <= ProbeCount && !TaskForm().UserBreak; ++i) {
    const int n = TUSBInt::BitRateDivider(ProbeRate(i));
    TFrame request = MakeRequest(CmdMotBaudProbe, MotProbeParam);
    PutWord(request, MotDivider, static_cast<std::uint16_t>(n));
    PutWord(request, MotHalfDivider, static_cast<std::uint16_t>(n / 2));
    TFrame reply{};
    r = Link().SendCommand(request, reply, true);
    if (r != trSuccess) break;
    c = GetLong(reply, MotProbeMeasure);
    // A probe that measured nothing cannot give a rate: no answer either.
    if (reply[MotProbeAnswer] == 0 && c != 0) break;
    r = trDevTimeout;
  }
  if (r == trDevTimeout) Link().ReportResult(trDevTimeout);
  if (r != trSuccess) return r;
  const float measured = MeasuredRate(c);
  // A bit time so long that no rate follows from it is a failed probe, not a
  // rate to start the talker at.
  if (!(measured > 0) || !std::isfinite(measured)) {
    Services().AddMessage(BaudMeasureErrorText + std::string(" (bit time ") + std::to_string(c) +
                          ")");
    Services().AddError();
    return trDevError;
  }
  rate = measured;
  if (!Link().SetBitRate(rate)) return trUSBError;
  if (!Link().SetWaitTime(WaitTimeOf(rate))) return trUSBError;
  return trSuccess;
}

TTaskResult TMC68HC11K::StartTalker(std::uint8_t size, float rate) {
  if (!Link().SetWaitTime(3000)) return trUSBError;
  const int d = TUSBInt::BitRateDivider(rate * TalkerRateFactor);
  TFrame request = MakeRequest(CmdMotStartTalkerHC11, static_cast<std::uint32_t>(d));
  request[MotTalkerLength] = size;
  PutWord(request, MotDivider, static_cast<std::uint16_t>(d));
  PutWord(request, MotHalfDivider, static_cast<std::uint16_t>(d / 2));
  TFrame reply{};
  // The talker's download at the bootstrap rate takes long: this command
  // alone waits up to 20 s.
  TLinkSettingsGuard guard(Link());
  Link().Timeout = 20000;
  return Link().SendCommand(request, reply, true);
}

TTaskResult TMC68HC11K::Connect(const TTalker& talker) {
  float rate = BootRateOf(Oscillator());
  if (DownloadTalker(talker) != trSuccess) return trUSBError;
  TTaskResult r = SendConnect(CmdMotConnectHC11);
  if (r != trSuccess) return r;
  r = SetupBaud(rate);
  if (r != trSuccess) return r;
  return StartTalker(talker.Size, rate);
}

TTaskResult TMC68HC11K::ConnectRead() {
  return Connect(ReadTalker);
}

TTaskResult TMC68HC11K::ConnectWrite() {
  return Connect(WriteTalker);
}

TTaskResult TMC68HC11K::TestConnectionOnce() {
  float rate = BootRateOf(Oscillator());
  if (!Link().SetWaitTime(4000)) return trUSBError;
  if (DownloadTalker(WriteTalker) != trSuccess) return trUSBError;
  TTaskResult r = SendConnect(CmdMotConnectHC11, 1);
  if (r != trSuccess) return r;
  r = SetupBaud(rate);
  if (r == trSuccess) StartTalker(WriteTalker.Size, rate);
  return r;
}

#include "families/upd780828.h"

#include <array>
#include <cmath>

#include "link/protocol/neccmds.h"

static_assert(NecImageRamAddress == TalkerRamAddress);

const std::uint8_t* NecProgramImage() {
  static const std::array<std::uint8_t, NecImageSize> image = [] {
    std::array<std::uint8_t, NecImageSize> bytes{};
    bytes[0] = NecImageMagic0;
    bytes[1] = NecImageMagic1;
    bytes[2] = 1; // version
    // The body is the chip-side loop that serves 0xF001/0xF002; its code is
    // not modelled byte by byte, only its header is checked.
    for (std::size_t i = 4; i < bytes.size(); ++i)
      bytes[i] = static_cast<std::uint8_t>(i * 7 + 0x31);
    bytes[NecImageSumAt] = NecImageSum(bytes.data(), bytes.size());
    return bytes;
  }();
  return image.data();
}

TuPD780828::TuPD780828(const TDevInfo& info)
    : TSerialBootMCU(info, tmNec, {CmdNecRead, CmdNecWrite, NecMaxRead, true}) {
  ProgramImage = {NecProgramImage(), 0};
  McuTraits.PinNames = {"", "", "IC/Vpp", "NEC/MOT", "Vss0", "P03", "RESET", "TI", "Vdd0"};
  McuTraits.OffersBlankCheck = false;
}

TTaskResult TuPD780828::ConnectRead() {
  if (DownloadTalker(ProgramImage) != trSuccess) return trUSBError;
  TFrame reply{};
  const TTaskResult r = SendBootConnect(
      CmdNecConnect, NecBootVoltsLow, NecBootVoltsHigh,
      [this](TFrame& request) {
        request[NecPowerSetup] = PowerSetupByte();
        request[NecReset0] = static_cast<std::uint8_t>(ResetTime0 & 0xFF);
        request[NecReset1] = static_cast<std::uint8_t>(ResetTime1 & 0xFF);
      },
      reply);
  if (r != trSuccess) return r;
  const std::uint32_t b = GetLong(reply, NecMeasured);
  // Nothing measured, or a bit time so long that it rounds to no rate: the
  // chip's answer was not captured.
  const float rate = NecBitRate(b);
  if (!(rate > 0) || !std::isfinite(rate)) {
    Link().ReportResult(trNECBaudRateCaptureError);
    return trNECBaudRateCaptureError;
  }
  if (Link().SetBitRate(rate)) Link().SetWaitTime(3000);
  return r;
}

TTaskResult TuPD780828::ConnectWrite() {
  TTaskResult r = ConnectRead();
  if (r != trSuccess) return r;
  TFrame request = MakeRequest(CmdNecWriteControl, EEWC);
  request[NecControlValue] = NecWriteEnable;
  TFrame reply{};
  r = Link().SendCommand(request, reply, true);
  WaitMs(WriteControlPauseMs);
  return r;
}

#include "sim/serialbootcommands.h"

#include "link/protocol/blockframe.h"
#include "link/protocol/cr16cmds.h"
#include "link/protocol/neccmds.h"
#include "link/protocol/stcmds.h"
#include "link/protocol/tms2cmds.h"
#include "link/protocol/tmscmds.h"
#include "sim/commandfields.h"
#include "sim/firmwarecontext.h"
#include "sim/pinmodel.h"
#include "sim/serialbootpart.h"
#include "sim/simclock.h"

namespace {
std::uint16_t Get16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
// Time of `bytes` characters at `rate`; the TMS370Cx02 boot link is timed
// by the module at about 9600.
std::uint64_t BootCharsUs(double rate, int bytes) {
  return CharsUs(rate > 0 ? rate : 9600, bytes);
}
constexpr unsigned MeasureUs = 2000;

// Which part a command word speaks to, and what it does.
enum class TOp { None, Connect, Read, Write, WriteControl, ProgramMode, SetupBaud };
struct TCommand {
  TBootKind Kind;
  TOp Op;
};
TCommand Decode(std::uint16_t command) {
  switch (command) {
  case CmdNecConnect:
    return {TBootKind::Nec, TOp::Connect};
  case CmdNecRead:
    return {TBootKind::Nec, TOp::Read};
  case CmdNecWrite:
    return {TBootKind::Nec, TOp::Write};
  case CmdNecWriteControl:
    return {TBootKind::Nec, TOp::WriteControl};
  case CmdTms2Connect:
    return {TBootKind::Tms2, TOp::Connect};
  case CmdTms2Read:
    return {TBootKind::Tms2, TOp::Read};
  case CmdTms2Write:
    return {TBootKind::Tms2, TOp::Write};
  case CmdTms4Connect:
    return {TBootKind::Tms4, TOp::Connect};
  case CmdTms4Read:
    return {TBootKind::Tms4, TOp::Read};
  case CmdTms4Write:
    return {TBootKind::Tms4, TOp::Write};
  case CmdTmsConnect:
    return {TBootKind::Tms, TOp::Connect};
  case CmdTmsRead:
    return {TBootKind::Tms, TOp::Read};
  case CmdTmsWrite:
    return {TBootKind::Tms, TOp::Write};
  case CmdStConnect:
    return {TBootKind::St, TOp::Connect};
  case CmdStRead:
    return {TBootKind::St, TOp::Read};
  case CmdStWrite:
    return {TBootKind::St, TOp::Write};
  case CmdStProgramMode:
    return {TBootKind::St, TOp::ProgramMode};
  case CmdCr16Connect:
    return {TBootKind::Cr16, TOp::Connect};
  case CmdCr16Read:
    return {TBootKind::Cr16, TOp::Read};
  case CmdCr16Write:
    return {TBootKind::Cr16, TOp::Write};
  case CmdCr16SetupBaud:
    return {TBootKind::Cr16, TOp::SetupBaud};
  default:
    return {TBootKind::Nec, TOp::None};
  }
}

bool ImageRuns(const std::uint8_t* image) {
  return image[0] == NecImageMagic0 && image[1] == NecImageMagic1 &&
         image[NecImageSumAt] == NecImageSum(image, NecImageSize);
}
} // namespace

void TSerialBootCommands::Restart(TFirmwareContext& fw) {
  (void)fw;
  Connected = false;
  SetupDone = false;
}

std::uint8_t TSerialBootCommands::Silence(TFirmwareContext& fw) {
  fw.Clock.Advance(SilenceUs);
  return StatusByte(trDevTimeout);
}

bool TSerialBootCommands::RateRight(const TFirmwareContext& fw, const TSerialBootPart& part) const {
  const double wanted = part.Rate();
  return wanted == 0 || SerialRateMatches(SerialRateOfDivider(fw.SerialLink.Divider), wanted);
}

std::uint8_t TSerialBootCommands::Connect(TFirmwareContext& fw, TSerialBootPart& part,
                                          const std::uint8_t* request, std::uint8_t* reply) {
  Connected = false;
  SetupDone = false;
  const TBootKind kind = part.Facts().Kind;
  const bool timedReset = kind != TBootKind::Tms && kind != TBootKind::St;
  TPinModel& pins = fw.Pins;
  // Reset held low while the programming voltage comes up on P1: 9 V for the
  // NEC and CR16 windows, 11 V for the TMS370 and ST6 ones.
  pins.SetLogicState(PinP7, LogicLow);
  pins.SetP1Code(kind == TBootKind::Nec || kind == TBootKind::Cr16 ? 11 : 7);
  pins.SetSupply(true);
  fw.Clock.AdvanceMs(request[8] * 10u);
  if (timedReset) fw.Clock.AdvanceMs(request[9]);
  fw.Clock.Advance(MeasureUs);
  const std::uint8_t status = pins.CheckBlock(request, reply);
  if (status != StatusOk) return status;
  // The module checks the mode pin before it lets the chip out of reset.
  if (part.Faults.ModeLow && kind == TBootKind::Nec) return StatusByte(trNECMOTLowError);
  if (part.Faults.ModeLow && kind == TBootKind::Cr16) return StatusByte(trCR16ENV0LowError);
  pins.SetLogicState(PinP7, LogicFloat); // reset released
  if (timedReset) fw.Clock.AdvanceMs(request[10]);
  const bool boot = part.EnterBoot(pins.Volts(PinP1), pins.SupplyOn());
  Connected = true;
  switch (kind) {
  case TBootKind::Nec: {
    // The module sends the image; the chip runs ours only, and its answer is
    // what the module times.
    const std::uint8_t* image = fw.Ram + NecImageRamAddress;
    if (!boot || !ImageRuns(image)) {
      part.Halt();
      fw.Clock.Advance(SilenceUs);
      return StatusByte(trNECBaudRateCaptureError);
    }
    fw.Clock.Advance(BootCharsUs(part.Rate(), static_cast<int>(NecImageSize)));
    Put32(reply + NecMeasured, NecMeasuredValue(part.Rate()));
    return StatusOk;
  }
  case TBootKind::Tms2:
  case TBootKind::Tms4:
    if (!boot) return Silence(fw);
    part.SetWriteMs(request[Tms2WriteMs]);
    // Without its watchdog registers written the boot code is reset before
    // it answers.
    if (kind == TBootKind::Tms2 && (request[Tms2WdRst] != part.Facts().Watchdog[0] ||
                                    request[Tms2WdPrescaleAdr] != part.Facts().Watchdog[1] ||
                                    request[Tms2WdPrescaleData] != part.Facts().Watchdog[2])) {
      part.Halt();
      return Silence(fw);
    }
    fw.Clock.Advance(BootCharsUs(0, 4));
    return StatusOk;
  case TBootKind::Tms:
  case TBootKind::St:
    if (!boot || !RateRight(fw, part)) {
      part.Halt();
      return Silence(fw);
    }
    part.SetWriteMs(request[kind == TBootKind::Tms ? TmsWriteMs : StWriteMs]);
    fw.Clock.Advance(BootCharsUs(part.Rate(), 6));
    if (kind == TBootKind::St) {
      for (std::size_t i = 0; i < StIdentityBytes.size(); ++i)
        reply[StIdentity + i] = StIdentityBytes[i];
      if (part.Faults.WrongId) reply[StIdentity + 4] = 0x17;
    }
    return StatusOk;
  case TBootKind::Cr16:
    // The chip's boot code waits for the set-up byte: nothing to hear yet.
    return StatusOk;
  }
  return StatusOk;
}

std::uint8_t TSerialBootCommands::SetupBaud(TFirmwareContext& fw, TSerialBootPart& part,
                                            const std::uint8_t* request, std::uint8_t* reply) {
  if (!Connected) return StatusFrameError;
  fw.Clock.Advance(BootCharsUs(part.Rate(), 2) + MeasureUs);
  if (!part.Booted() || !RateRight(fw, part)) return StatusByte(trCR16SetupBaudError);
  if (request[Cr16SetupByte] != Cr16SetupValue) return StatusByte(trCR16BadAsk);
  reply[Cr16SetupAnswer] = Cr16SetupValue;
  SetupDone = true;
  return StatusOk;
}

std::uint8_t TSerialBootCommands::Block(TFirmwareContext& fw, TSerialBootPart& part,
                                        const std::uint8_t* request, std::uint8_t* reply,
                                        bool write) {
  const TBootKind kind = part.Facts().Kind;
  const std::uint8_t count = TBlockFrame::Count(request);
  const std::uint8_t max = kind == TBootKind::Cr16 ? Cr16MaxRead : NecMaxRead;
  if (!Connected || count < 1 || count > max) return StatusFrameError;
  if (!part.Booted() || !RateRight(fw, part)) return Silence(fw);
  if (kind == TBootKind::Cr16 && !SetupDone) return Silence(fw);
  const std::uint32_t address = TBlockFrame::Address(request);
  fw.Clock.Advance(BootCharsUs(part.Rate(), 4 + 2 * count));
  if (!write) {
    for (int i = 0; i < count; ++i)
      TBlockFrame::Data(reply)[i] = part.Read(address + static_cast<std::uint32_t>(i));
    TBlockFrame::SetCount(reply, count);
    return StatusOk;
  }
  if (kind == TBootKind::Cr16 && part.Faults.Nak) return StatusByte(trCR16NAK);
  // NEC and CR16 report the address they reached, past the failing byte.
  const std::uint32_t past = kind == TBootKind::Nec || kind == TBootKind::Cr16 ? 1 : 0;
  for (int i = 0; i < count; ++i) {
    std::uint64_t busy = 0;
    const std::uint32_t at = address + static_cast<std::uint32_t>(i);
    const bool ok = part.Write(at, TBlockFrame::Data(request)[i], busy);
    fw.Clock.Advance(busy);
    if (!ok) {
      TBlockFrame::SetAddress(reply, at + past);
      TBlockFrame::SetCount(reply, static_cast<std::uint8_t>(i));
      return StatusByte(trDevWriteError);
    }
  }
  TBlockFrame::SetAddress(reply, address + count);
  TBlockFrame::SetCount(reply, count);
  return StatusOk;
}

std::uint8_t TSerialBootCommands::Execute(TFirmwareContext& fw, const std::uint8_t* request,
                                          std::uint8_t* reply) {
  auto* part = dynamic_cast<TSerialBootPart*>(fw.Target);
  const TCommand c = Decode(Get16(request));
  if (c.Op == TOp::None) return StatusFrameError;
  // A part answers only its own boot protocol.
  if (!part || part->Facts().Kind != c.Kind) return Silence(fw);
  switch (c.Op) {
  case TOp::Connect:
    return Connect(fw, *part, request, reply);
  case TOp::Read:
    return Block(fw, *part, request, reply, false);
  case TOp::Write:
    return Block(fw, *part, request, reply, true);
  case TOp::SetupBaud:
    return SetupBaud(fw, *part, request, reply);
  case TOp::WriteControl:
  case TOp::ProgramMode:
    if (!Connected) return StatusFrameError;
    if (!part->Booted()) return Silence(fw);
    fw.Clock.Advance(BootCharsUs(part->Rate(), 6));
    if (c.Op == TOp::WriteControl)
      part->WriteRegister(RequestParam(request), request[NecControlValue]);
    else
      part->EnterProgramming();
    return StatusOk;
  default:
    return StatusFrameError;
  }
}

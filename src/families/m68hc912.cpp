#include "families/m68hc912.h"

#include <algorithm>

#include "devices/taskexec.h"
#include "shell/appservices.h"

// Nothing is downloaded to these parts.
TMC68HC912::TMC68HC912(const TDevInfo& info) : TMcuFamily(info, Traits912()) {}

TMcuTraits TMC68HC912::Traits912() {
  TMcuTraits t;
  // "Auto" tries the BDM clocks in turn.
  t.NeedsOscillator = false;
  t.PinNames = {"", "", "", "", "Vss", "BKGD", "RESET", "", "Vdd"};
  return t;
}

std::uint16_t TMC68HC912::Hc912Divider(int oscillatorKHz) {
  switch (oscillatorKHz) {
  case 6000:
    return 0xD200;
  case 8000:
    return 0x1801;
  case 12000:
    return 0xA401;
  case 16000:
    return 0x3002;
  default:
    return 0x8C00;
  }
}

std::uint8_t TMC68HC912::S12Divider(int oscillatorKHz) {
  switch (oscillatorKHz) {
  case 6000:
    return 0x20;
  case 8000:
    return 0x29;
  case 12000:
    return 0x3D;
  case 16000:
    return 0x4A;
  default:
    return 0x15;
  }
}

TTaskResult TMC68HC912::ReadTarget(std::uint16_t command, std::uint32_t address, std::uint8_t count,
                                   std::uint8_t* buffer) {
  TFrame request = MakeRequest(command, address);
  request[BdmCount] = count;
  TFrame reply{};
  const TTaskResult r = Link().SendCommand(request, reply, true);
  if (r != trSuccess) return r;
  // A short or overlong answer would leave bytes unread or copy past the block.
  if (reply[BdmCount] != count) {
    Link().ReportResult(trDevFrameError);
    return trDevFrameError;
  }
  std::copy_n(reply.begin() + BdmData, count, buffer);
  return trSuccess;
}

TTaskResult TMC68HC912::WriteTarget(std::uint32_t address, const std::uint8_t* data,
                                    std::uint8_t count) {
  TFrame request = MakeRequest(CmdBdmWrite, address);
  request[BdmCount] = count;
  std::copy_n(data, count, request.begin() + BdmData);
  TFrame reply{};
  return Link().SendCommand(request, reply, true);
}

TTaskResult TMC68HC912::ReadBdmRegister(std::uint32_t address, std::uint8_t& value) {
  return ReadTarget(CmdBdmReadReg, address, 1, &value);
}

TTaskResult TMC68HC912::WriteBdmRegister(std::uint32_t address, std::uint8_t value) {
  TFrame request = MakeRequest(CmdBdmWriteReg, address);
  request[BdmData] = value;
  TFrame reply{};
  return Link().SendCommand(request, reply, true);
}

TTaskResult TMC68HC912::SetBDMClock(int oscillatorKHz) {
  const TBdmTiming* timing = BdmTimingOf(oscillatorKHz);
  if (!timing) {
    Services().ShowWarning("Incorrect Oscillator Frequency", "Select: 4000, 8000 or 16000kHz");
    Link().ReportResult(trIncorrectBDMFrequency);
    return trIncorrectBDMFrequency;
  }
  TFrame request = MakeRequest(CmdBdmClock);
  std::copy(timing->Bytes.begin(), timing->Bytes.end(), request.begin() + BdmTiming);
  TFrame reply{};
  TTaskResult r = Link().SendCommand(request, reply, true);
  if (r != trSuccess) return r;
  // Special single-chip mode reads MODE below 64; anything else is noise.
  std::uint8_t mode = 0;
  r = ReadTarget(CmdBdmRead, BdmModeReg, 1, &mode);
  if (r != trSuccess) return r;
  if (mode > 63) return trDevTimeout;
  std::uint8_t status = 0;
  r = ReadBdmRegister(BdmStatusReg, status);
  if (r != trSuccess) return r;
  if (status != 0x00 && status != 0x40 && status != 0x80 && status != 0xC0 && status != 0xC4)
    return trDevTimeout;
  // A register that keeps what is written proves the timing both ways.
  std::uint8_t saved = 0, value = 0;
  r = ReadBdmRegister(BdmCcrReg, saved);
  if (r != trSuccess) return r;
  for (const std::uint8_t pattern : {std::uint8_t{0x55}, std::uint8_t{0xAA}, saved}) {
    r = WriteBdmRegister(BdmCcrReg, pattern);
    if (r != trSuccess) return r;
    r = ReadBdmRegister(BdmCcrReg, value);
    if (r != trSuccess) return r;
    if (value != pattern) return trDevTimeout;
  }
  return trSuccess;
}

TTaskResult TMC68HC912::BDMConnect(int& oscillatorKHz, std::uint16_t secondResetTime) {
  TTaskResult r = trDevTimeout;
  int found = 0;
  for (int attempts = ConnectAttempts; attempts > 0; --attempts) {
    TFrame request = MakeRequest(CmdBdmConnect);
    std::copy(BdmConnectConstants.begin(), BdmConnectConstants.end(),
              request.begin() + BdmConnectSetup);
    request[BdmReset0] = static_cast<std::uint8_t>(ResetTime0 & 0xFF);
    request[BdmReset1] = static_cast<std::uint8_t>(secondResetTime & 0xFF);
    request[BdmPowerSetup] = static_cast<std::uint8_t>((PowerSetupTime & 0xFF) / 10);
    request[BdmWriteMs] = static_cast<std::uint8_t>(std::min<std::uint32_t>(e2Tw / 1000, 0xFF));
    TUSBInt::SetPinLimits(request, ConnectionFrame->PowerPreset, 0.0f, 0.0f);
    TFrame reply{};
    r = Link().SendCommand(request, reply, true);
    TPinResults results;
    TUSBInt::DecodePinResults(reply, results);
    ConnectionFrame->ShowPinResults(results, true);
    if (r != trSuccess) return r;

    if (oscillatorKHz != 0) {
      r = SetBDMClock(oscillatorKHz);
    } else {
      for (const int clock : AutoClocks) {
        r = SetBDMClock(clock);
        if (r == trSuccess) {
          found = clock;
          break;
        }
      }
      if (r == trSuccess) break;
    }
    if (r != trDevTimeout || TaskForm().UserBreak) break;
    if (attempts > 1) Services().Sleep(RetryPauseMs);
  }
  if (r == trDevTimeout) Link().ReportResult(trDevTimeout);
  if (r == trSuccess && oscillatorKHz == 0) oscillatorKHz = found;
  ConnectedOscillator = r == trSuccess ? oscillatorKHz : 0;
  return r;
}

TTaskResult TMC68HC912::RemapEeprom() {
  if (!MemoryFrame || !MemoryFrame->EEPROMSelected() || !e2Opr.Contains(oBDMEERemapped))
    return trSuccess;
  const std::uint8_t initee = BdmInitEERemap;
  return WriteTarget(BdmInitEE, &initee, 1);
}

TTaskResult TMC68HC912::ConnectRead() {
  int oscillator = Oscillator();
  const TTaskResult r = BDMConnect(oscillator, ResetTime1);
  if (r != trSuccess) return r;
  return RemapEeprom();
}

TTaskResult TMC68HC912::ConnectWrite() {
  int oscillator = Oscillator();
  TTaskResult r = BDMConnect(oscillator, ResetTime0);
  if (r != trSuccess) return r;
  const std::uint8_t unprotect = 0x00;
  r = WriteTarget(Hc912EEProt, &unprotect, 1);
  if (r != trSuccess) return r;
  if (Alg == 1) {
    const std::uint16_t divider = Hc912Divider(oscillator);
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(divider & 0xFF),
                                   static_cast<std::uint8_t>(divider >> 8)};
    r = WriteTarget(Hc912EEDiv, bytes, 2);
    if (r != trSuccess) return r;
    std::uint8_t back[2] = {};
    r = ReadTarget(CmdBdmRead, Hc912EEDiv, 2, back);
    if (r != trSuccess) return r;
    if (back[0] != bytes[0] || back[1] != bytes[1]) {
      Link().ReportResult(trDevError);
      return trDevError;
    }
  }
  return RemapEeprom();
}

TTaskResult TMC68HC912::ConnectWriteS12() {
  int oscillator = Oscillator();
  TTaskResult r = BDMConnect(oscillator, ResetTime1);
  if (r != trSuccess) return r;
  r = RemapEeprom();
  if (r != trSuccess) return r;
  if (Alg == 1) {
    const std::uint8_t divider = S12Divider(oscillator);
    r = WriteTarget(S12EClkDiv, &divider, 1);
    if (r != trSuccess) return r;
    std::uint8_t back = 0;
    r = ReadTarget(CmdBdmRead, S12EClkDiv, 1, &back);
    if (r != trSuccess) return r;
    // Bit 7 tells that the divider was loaded.
    if ((back & 0x7F) != divider) {
      Link().ReportResult(trDevError);
      return trDevError;
    }
  }
  const std::uint8_t open = 0xFF;
  return WriteTarget(S12EProt, &open, 1);
}

TTaskResult TMC68HC912::TestConnectionOnce() {
  int oscillator = Oscillator();
  return BDMConnect(oscillator, ResetTime1);
}

TTaskResult TMC68HC912::ReadBlock(int& offset, std::uint8_t* buffer) {
  const int left = RangeEnd() - offset + 1;
  if (left < 1) return trSuccess;
  const auto count = static_cast<std::uint8_t>(std::min<int>(BdmMaxRead, left));
  const TTaskResult r =
      ReadTarget(CmdBdmRead, static_cast<std::uint32_t>(BaseAddress() + offset), count, buffer);
  if (r != trSuccess) return r;
  offset += count;
  return trSuccess;
}

TTaskResult TMC68HC912::ProgramBytes(std::uint32_t address, const std::uint8_t* data,
                                     std::uint8_t count, int reportBase, std::uint8_t& done) {
  TFrame request = MakeRequest(CmdBdmProgram, address);
  request[BdmCount] = count;
  std::copy_n(data, count, request.begin() + BdmData);
  TFrame reply{};
  const TTaskResult r = Link().SendCommand(request, reply, true);
  if (r == trDevWriteError)
    ReportWriteAddress(static_cast<int>(GetLong(reply, BdmAddress)) - reportBase);
  if (r != trSuccess) return r;
  if (reply[BdmCount] == 0 || reply[BdmCount] > count) {
    Link().ReportResult(trDevFrameError);
    return trDevFrameError;
  }
  done = reply[BdmCount];
  return trSuccess;
}

TTaskResult TMC68HC912::WriteBlock(int& offset, const std::uint8_t* data, int count) {
  const int n = std::min<int>({count, RangeEnd() - offset + 1, static_cast<int>(BdmMaxRead)});
  if (n < 1) return trSuccess;
  std::uint8_t done = 0;
  const TTaskResult r = ProgramBytes(static_cast<std::uint32_t>(BaseAddress() + offset), data,
                                     static_cast<std::uint8_t>(n), BaseAddress(), done);
  if (r != trSuccess) return r;
  offset += done;
  return trSuccess;
}

TTaskResult TMC68HC912::ProgramEepromByte(std::uint32_t address, std::uint8_t value,
                                          std::uint16_t readCmd, std::uint16_t eraseCmd,
                                          std::uint16_t wordCmd) {
  const std::uint32_t sector = address & ~3u;
  const std::uint32_t lane = address & 3u;
  std::uint8_t image[BdmSectorSize] = {};
  TTaskResult r = ReadTarget(readCmd, sector, BdmSectorSize, image);
  if (r != trSuccess) return r;
  bool erased = false;
  if (image[lane] != 0xFF) {
    TFrame request = MakeRequest(eraseCmd, sector);
    TFrame reply{};
    r = Link().SendCommand(request, reply, true);
    if (r != trSuccess) return r;
    erased = true;
  }
  image[lane] = value;
  const auto programWord = [&](std::uint32_t at) {
    TFrame request = MakeRequest(wordCmd, sector + at);
    request[BdmCount] = 2;
    request[BdmData] = image[at];
    request[BdmData + 1] = image[at + 1];
    TFrame reply{};
    return Link().SendCommand(request, reply, true);
  };
  if (erased) {
    // The erase took the whole sector: both words go back, the upper first.
    r = programWord(2);
    if (r != trSuccess) return r;
    r = programWord(0);
  } else {
    r = programWord(lane < 2 ? 0 : 2);
  }
  if (r != trSuccess) return r;
  std::uint8_t back[BdmSectorSize] = {};
  r = ReadTarget(readCmd, sector, BdmSectorSize, back);
  if (r != trSuccess) return r;
  if (back[lane] != value) {
    Link().ReportProgramError(static_cast<int>(address) - BaseAddress(), value, back[lane]);
    return trDevWriteError;
  }
  return trSuccess;
}

TTaskResult TMC68HC912::WriteOneByte(int& offset, const std::uint8_t* data, std::uint16_t readCmd,
                                     std::uint16_t eraseCmd, std::uint16_t wordCmd) {
  if (offset > RangeEnd()) return trSuccess;
  const TTaskResult r = ProgramEepromByte(static_cast<std::uint32_t>(BaseAddress() + offset),
                                          data[0], readCmd, eraseCmd, wordCmd);
  if (r != trSuccess) return r;
  offset += 1;
  return trSuccess;
}

TTaskResult TMC68HC912::SetLockout(bool enable) {
  if (!PrepareFor(false)) return trDevError;
  return Connected([this] { return ConnectWrite(); },
                   [this, enable] {
                     // The shadow word shows at 0x0FC0 only with NOSHB clear.
                     std::uint8_t mcr = 0;
                     TTaskResult r = ReadTarget(CmdBdmRead, Hc912EEMcr, 1, &mcr);
                     if (r != trSuccess) return r;
                     mcr = static_cast<std::uint8_t>(mcr & ~Hc912NoShadow);
                     r = WriteTarget(Hc912EEMcr, &mcr, 1);
                     if (r != trSuccess) return r;
                     std::uint8_t shadow = 0;
                     r = ReadTarget(CmdBdmRead, BdmShadowWord, 1, &shadow);
                     if (r != trSuccess) return r;
                     shadow = enable ? static_cast<std::uint8_t>(shadow & ~BdmNoLockout)
                                     : static_cast<std::uint8_t>(shadow | BdmNoLockout);
                     std::uint8_t done = 0;
                     return ProgramBytes(BdmShadowWord, &shadow, 1, 0, done);
                   });
}

TTaskResult TMC68HC912::LockoutDisable() {
  return SetLockout(false);
}

TTaskResult TMC68HC912::LockoutEnable() {
  const TAnswer answer =
      Services().AskYesNo("Warning", "After this action the MCU will not be able to read or "
                                     "programmed in circuit!\rDo you really want to enable BDM "
                                     "Lockout?");
  if (answer != TAnswer::Yes) return trDevError;
  return SetLockout(true);
}

#include "families/pic12f509.h"

#include "devices/taskexec.h"
#include "link/protocol/piccmds.h"

// The counter starts at the configuration word: word -1 for the host, so
// that one step brings it to program word 0.
TTaskResult TPIC12F509::EnterProgramVerifyMode() {
  const TTaskResult r = TPIC16F84::EnterProgramVerifyMode();
  Pc = -1;
  return r;
}

TTaskResult TPIC12F509::ProgramWords(const std::function<TTaskResult()>& work) {
  if (Included(MemoryFrame->ProgramCheck)) return work();
  const TTaskResult r = IncrementAddress(static_cast<int>(prCap / 2));
  if (r == trSuccess) TaskForm().ShowProgress(static_cast<int>(prCap));
  return r;
}

TTaskResult TPIC12F509::ReadProgramArea() {
  TTaskResult r = Included(MemoryFrame->ConfigCheck)
                      ? ReadArea(static_cast<int>(confStart), 2, false)
                      : IncrementAddress(1);
  if (r != trSuccess) return r;
  return ProgramWords([this] { return TPIC16F84::ReadProgramArea(); });
}

TTaskResult TPIC12F509::ProgramProgramArea() {
  TTaskResult r = Included(MemoryFrame->ConfigCheck) ? WriteArea(static_cast<int>(confStart), 2, 2)
                                                     : IncrementAddress(1);
  if (r != trSuccess) return r;
  return ProgramWords([this] {
    return WriteArea(static_cast<int>(prStart), static_cast<int>(prCap), PICMaxBlock);
  });
}

TTaskResult TPIC12F509::VerifyProgramArea(bool blank) {
  if (Included(MemoryFrame->ConfigCheck)) {
    // A failing read of the configuration word does not stop the program area.
    const TTaskResult r = VerifyArea(static_cast<int>(confStart), 2, false, blank, HighMask());
    if (r != trSuccess) Pc = 0;
  } else {
    const TTaskResult r = IncrementAddress(1);
    if (r != trSuccess) return r;
  }
  return ProgramWords([this, blank] { return TPIC16F84::VerifyProgramArea(blank); });
}

TTaskResult TPIC12F509::ReadCalibrationArea() {
  if (!Included(MemoryFrame->CalibrationCheck)) return IncrementAddress(1);
  return ReadArea(static_cast<int>(calibrStart), 2, false);
}

TTaskResult TPIC12F509::ProgramCalibrationArea() {
  if (!Included(MemoryFrame->CalibrationCheck) || CalibrationBlankInBuffer())
    return IncrementAddress(1);
  return WriteArea(static_cast<int>(calibrStart), 2, 2);
}

TTaskResult TPIC12F509::VerifyCalibrationArea(bool blank) {
  if (!Included(MemoryFrame->CalibrationCheck) || (!blank && CalibrationBlankInBuffer()))
    return IncrementAddress(1);
  return VerifyArea(static_cast<int>(calibrStart), 2, false, blank, HighMask());
}

TTaskResult TPIC12F509::ReadConfigArea() {
  if (Included(MemoryFrame->IDCheck))
    return ReadArea(static_cast<int>(idStart), static_cast<int>(idCap), false);
  return Included(MemoryFrame->ConfigCheck) ? IncrementAddress(static_cast<int>(idCap / 2))
                                            : trSuccess;
}

TTaskResult TPIC12F509::ProgramConfigArea() {
  if (Included(MemoryFrame->IDCheck))
    return WriteArea(static_cast<int>(idStart), static_cast<int>(idCap), 8);
  return Included(MemoryFrame->ConfigCheck) ? IncrementAddress(static_cast<int>(idCap / 2))
                                            : trSuccess;
}

TTaskResult TPIC12F509::VerifyConfigArea(bool blank) {
  if (Included(MemoryFrame->IDCheck))
    return VerifyArea(static_cast<int>(idStart), static_cast<int>(idCap), false, blank, HighMask());
  return Included(MemoryFrame->ConfigCheck) ? IncrementAddress(static_cast<int>(idCap / 2))
                                            : trSuccess;
}

// From the ID words on, the erase takes the whole part, IDs and backup
// calibration included.
TTaskResult TPIC12F509::SendErase() {
  const TTaskResult r = WalkTo(static_cast<int>(idStart / 2));
  return r == trSuccess ? SendSimple(CmdPICEraseAll) : r;
}

TTaskResult TPIC12F509::ReadFactoryWords(std::uint16_t& calibration, std::uint16_t& config) {
  config = 0xFFFF;
  std::uint8_t word[2] = {};
  TTaskResult r = WalkTo(static_cast<int>(calibrStart / 2));
  int at = static_cast<int>(calibrStart);
  if (r == trSuccess) r = ReadBlock(at, at + 2, false, word);
  if (r == trSuccess) calibration = static_cast<std::uint16_t>(word[0] | (word[1] << 8));
  return r;
}

TTaskResult TPIC12F509::RestoreFactoryWords(std::uint16_t calibration, std::uint16_t config) {
  (void)config;
  TTaskResult r = WalkTo(static_cast<int>(calibrStart / 2));
  std::uint8_t word[2] = {static_cast<std::uint8_t>(calibration),
                          static_cast<std::uint8_t>(calibration >> 8)};
  int at = static_cast<int>(calibrStart);
  if (r == trSuccess) r = WriteProgramBlock(at, word, 2, 2, at);
  return r;
}

std::vector<TDevice::TFileWindow> TPIC12F509::FileWindows() const {
  if (MemCap < confStart + 2) return {};
  return {{FileConfigOffset, 2, static_cast<std::int64_t>(confStart)}};
}

void TPIC12F509::FileToBuffer(std::vector<std::uint8_t>& bytes) const {
  if (bytes.size() < FileConfigOffset + 2 || MemCap < confStart + 2) return;
  // Only the configuration word may lie past the part; a file with other
  // data there stays as it is (and is refused as too large).
  for (std::size_t o = MemCap; o < FileConfigOffset; ++o)
    if (bytes[o] != 0 && bytes[o] != 0xFF) return;
  for (std::size_t o = FileConfigOffset + 2; o < bytes.size(); ++o)
    if (bytes[o] != 0 && bytes[o] != 0xFF) return;
  bytes[confStart] = bytes[FileConfigOffset];
  bytes[confStart + 1] = bytes[FileConfigOffset + 1];
  bytes.resize(MemCap);
}

void TPIC12F509::BufferToFile(std::vector<std::uint8_t>& bytes) const {
  if (bytes.size() < confStart + 2) return;
  const std::uint8_t low = bytes[confStart], high = bytes[confStart + 1];
  bytes.resize(FileConfigOffset + 2, 0xFF);
  bytes[confStart] = 0xFF;
  bytes[confStart + 1] = 0xFF;
  bytes[FileConfigOffset] = low;
  bytes[FileConfigOffset + 1] = high;
}

#pragma once

#include "families/pic16f84.h"

// Baseline PIC microcontrollers (12-bit words): the address counter starts at
// the configuration word, the next word is program word 0, and the ID words
// follow the calibration word at the end of program memory.
class TPIC12F509 : public TPIC16F84 {
public:
  explicit TPIC12F509(const TDevInfo& info) : TPIC16F84(info) {}

  TTaskResult ReadProgramArea() override;
  TTaskResult ReadCalibrationArea() override;
  TTaskResult ReadConfigArea() override;
  TTaskResult ProgramProgramArea() override;
  TTaskResult ProgramCalibrationArea() override;
  TTaskResult ProgramConfigArea() override;
  TTaskResult VerifyProgramArea(bool blank) override;
  TTaskResult VerifyConfigArea(bool blank) override;
  TTaskResult VerifyCalibrationArea(bool blank) override;
  TTaskResult EnterProgramVerifyMode() override;
  std::uint16_t FactoryConfigBits() const override { return 0; }
  // Hex files hold the configuration word at word FFFh; the buffer at confStart.
  void FileToBuffer(std::vector<std::uint8_t>& bytes) const override;
  void BufferToFile(std::vector<std::uint8_t>& bytes) const override;
  std::vector<TFileWindow> FileWindows() const override;
  static constexpr std::size_t FileConfigOffset = 0x1FFE;

protected:
  TTaskResult SendErase() override;
  TTaskResult ReadFactoryWords(std::uint16_t& calibration, std::uint16_t& config) override;
  TTaskResult RestoreFactoryWords(std::uint16_t calibration, std::uint16_t config) override;

private:
  // The program area after the configuration word, or the counter stepped over it.
  TTaskResult ProgramWords(const std::function<TTaskResult()>& work);
};

#pragma once

#include "families/mcufamily.h"
#include "link/protocol/bdmcmds.h"

// MC68HC912 parts through their background debug interface: no talker, the
// module resets the part into special single-chip mode and the host finds
// the BDM clock (the oscillator typed, or 16, 8 and 4 MHz tried with "Auto"),
// sets up the EEPROM registers and programs with the module's BDM commands.
// The S12 and S12X classes keep the connection and change the EEPROM write.
class TMC68HC912 : public TMcuFamily {
public:
  explicit TMC68HC912(const TDevInfo& info);

  TTaskResult ReadBlock(int& offset, std::uint8_t* buffer) override;
  TTaskResult WriteBlock(int& offset, const std::uint8_t* data, int count) override;
  TTaskResult ConnectRead() override;
  TTaskResult ConnectWrite() override;
  // The BDM connection alone (no talker to start, nothing written).
  TTaskResult TestConnectionOnce() override;
  TTaskResult LockoutDisable() override;
  TTaskResult LockoutEnable() override;

  // Sets the BDM timing for `oscillatorKHz` and checks that the part answers.
  TTaskResult SetBDMClock(int oscillatorKHz);
  // Resets the part into BDM; `oscillatorKHz` 0 finds the clock and gives
  // it back. Three attempts while the part does not answer.
  TTaskResult BDMConnect(int& oscillatorKHz, std::uint16_t secondResetTime);
  // The oscillator the last connection ran at (the one found with "Auto").
  int ConnectedOscillator = 0;

  static constexpr int AutoClocks[] = {16000, 8000, 4000};
  static constexpr int ConnectAttempts = 3;
  static constexpr int RetryPauseMs = 200;
  // The EEPROM divider of the HC912 (EEDIV, bytes low first) and of the S12
  // parts (ECLKDIV) for an oscillator.
  static std::uint16_t Hc912Divider(int oscillatorKHz);
  static std::uint8_t S12Divider(int oscillatorKHz);

protected:
  static TMcuTraits Traits912();

  TTaskResult ReadTarget(std::uint16_t command, std::uint32_t address, std::uint8_t count,
                         std::uint8_t* buffer);
  TTaskResult WriteTarget(std::uint32_t address, const std::uint8_t* data, std::uint8_t count);
  TTaskResult ReadBdmRegister(std::uint32_t address, std::uint8_t& value);
  TTaskResult WriteBdmRegister(std::uint32_t address, std::uint8_t value);
  // INITEE := EEPROM at 0x8000 when the EEPROM area is chosen on a part that needs it.
  TTaskResult RemapEeprom();
  // The S12 parts' write set-up: connect, remap, divider, protection off.
  TTaskResult ConnectWriteS12();
  // One EEPROM byte of an S12 part through its 4-byte sector: read, erase
  // when the lane is not blank, word programs, read back.
  TTaskResult ProgramEepromByte(std::uint32_t address, std::uint8_t value, std::uint16_t readCmd,
                                std::uint16_t eraseCmd, std::uint16_t wordCmd);
  // WriteBlock of the S12 parts: one byte per call whatever the count.
  TTaskResult WriteOneByte(int& offset, const std::uint8_t* data, std::uint16_t readCmd,
                           std::uint16_t eraseCmd, std::uint16_t wordCmd);

private:
  TTaskResult ProgramBytes(std::uint32_t address, const std::uint8_t* data, std::uint8_t count,
                           int reportBase, std::uint8_t& done);
  TTaskResult SetLockout(bool enable);
};

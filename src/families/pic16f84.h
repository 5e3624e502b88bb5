#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "devices/devbase.h"
#include "families/frameddevice.h"
#include "families/framedpage.h"
#include "families/pic16frame.h"
#include "link/usbinterface.h"

// Mid-range PIC microcontrollers (14-bit words) through their serial
// programming mode. The buffer holds the programming image in hex-file order
// (a word is two bytes, low first); each operation walks the part's address
// counter from area to area, as the module's commands move it on by one word
// per word transferred.
class TPIC16F84 : public TFramedDevice<TPIC16Frame> {
public:
  explicit TPIC16F84(const TDevInfo& info);

  void SetModule(TDevicePage* page) override;
  TTaskResult DeviceProgram() override;
  TTaskResult DeviceRead() override;
  TTaskResult DeviceVerify() override { return VerifyAll(false); }
  TTaskResult DeviceBlankCheck() override { return VerifyAll(true); }
  void DeviceConfigRegister(void* sender) override;
  // The configuration word alone, programmed and verified through the same
  // chains as the Config area (the other areas' boxes are left as they were).
  TTaskResult WriteConfigRegisterToPart() override;

  virtual TTaskResult WriteProgramBlock(int& offset, const std::uint8_t* data, int count,
                                        int areaSize, int areaStart);
  virtual TTaskResult WriteEepromBlock(int& offset, const std::uint8_t* data, int count);
  virtual TTaskResult ReadEepromBlock(int& offset, std::uint8_t* buffer);
  virtual TTaskResult ReadProgramArea();
  virtual TTaskResult ReadCalibrationArea();
  virtual TTaskResult ReadConfigArea();
  virtual TTaskResult ProgramProgramArea();
  virtual TTaskResult ProgramCalibrationArea();
  virtual TTaskResult ProgramConfigArea();
  virtual TTaskResult VerifyProgramArea(bool blank);
  virtual TTaskResult VerifyConfigArea(bool blank);
  virtual TTaskResult VerifyCalibrationArea(bool blank);
  virtual TTaskResult ChipErase();
  virtual void TakeConfigFromDialog();
  virtual TTaskResult EnterProgramVerifyMode();

  TTaskResult ReadBtnClick();
  TTaskResult ProgramBtnClick();
  TTaskResult VerifyBtnClick();
  TTaskResult BlankCheckBtnClick();
  TTaskResult DisableProtectionBtnClick();

  // The bits of a word's high byte the part keeps, by word width.
  std::uint8_t HighMask() const;
  // Every area is words in the buffer, low byte first (EEPROM bytes as 00xxh words).
  TBufferWords BufferWords() const override { return {2, true}; }
  // Blank words: 3FFFh (0FFFh on baseline parts); an EEPROM word 00FFh.
  std::uint8_t BlankByte(int offset) const override;
  // A blank calibration word in the buffer is one no file gave: the part's
  // factory value stays.
  bool CalibrationBlankInBuffer();
  // Steps the address counter over `words` words (at most 128 a command).
  TTaskResult IncrementAddress(int words);

  // The device ID at 2006h of a part that has one (revision bits 0).
  static bool DeviceIdOf(const std::string& name, std::uint16_t& id);

  // The address counter as the host follows it (a word index).
  int Pc = 0;
  // Bits of the configuration word that belong to the part, not the buffer:
  // the band-gap calibration of calibrated mid-range parts while the
  // Calibration area is not chosen. Programming keeps them, comparisons skip them.
  virtual std::uint16_t FactoryConfigBits() const;
  // The configuration word the chip held when the operation began (read
  // before programming when it has factory bits).
  std::uint16_t ChipConfig = 0xFFFF;

protected:
  bool Included(const TPanelCheck& check) const { return TPIC16Frame::Included(check); }
  // A block of reads (program space or EEPROM) from `offset`, cut at `end`
  // (exclusive); the bytes go to `into`; `offset` advances.
  TTaskResult ReadBlock(int& offset, int end, bool eeprom, std::uint8_t* into);
  // Reads or writes a whole area, with progress.
  TTaskResult ReadArea(int start, int size, bool eeprom);
  TTaskResult WriteArea(int start, int size, int block);
  TTaskResult WriteEepromArea();
  // Compares an area with the buffer (or blank): high bytes through `mask`.
  TTaskResult VerifyArea(int start, int size, bool eeprom, bool blank, std::uint8_t mask);
  // The configuration word: its factory bits are left out of the comparison.
  TTaskResult VerifyConfigWord(bool blank);
  // Writes the configuration word with the chip's factory bits in place of the buffer's.
  TTaskResult WriteConfigWord();
  TTaskResult ReadChipConfig();
  // The read, program and verify chains: a step that fails ends the chain
  // with trUSBError; the last step's result is the operation's.
  TTaskResult RunChain(const std::vector<std::function<TTaskResult()>>& steps);
  TTaskResult VerifyAll(bool blank);
  // After a read: every byte of the areas read is 00h, as an absent,
  // unpowered or protected part reads; said in a line and flagged.
  void CheckZeroRead();
  // Parts with a device ID (2006h): it is read and must be the chosen part's
  // before anything is written; a message and trDevError otherwise.
  TTaskResult CheckDeviceId();
  TTaskResult LoadConfiguration();
  // The address counter moved to a word further on.
  TTaskResult WalkTo(int word);
  // The data EEPROM is addressed by the counter's low bits: the counter
  // moved on to the next multiple of the EEPROM's size, its address 0.
  TTaskResult WalkToEepromStart();
  // The EEPROM area read, programmed or compared from its address 0.
  TTaskResult EepromStep(const std::function<TTaskResult()>& work);
  std::uint16_t ProgramWriteCommand() const;
  std::uint16_t EepromWriteCommand() const;
  std::uint16_t EraseCommand() const;
  // The erase itself, after EnterProgramVerifyMode.
  virtual TTaskResult SendErase();
  // Where the erase keeps the factory calibration: the word before it, the
  // word back after.
  virtual TTaskResult ReadFactoryWords(std::uint16_t& calibration, std::uint16_t& config);
  virtual TTaskResult RestoreFactoryWords(std::uint16_t calibration, std::uint16_t config);
  TTaskResult SendSimple(std::uint16_t command);
  bool Prepare();
  TTaskResult Run(TE2Operation operation, std::function<TTaskResult()> task);
  void SetPinNames(const std::array<std::string, 9>& names);
  std::uint8_t* Data();
  std::uint16_t Word(int offset);
  void SetWord(int offset, std::uint16_t word);

private:
  void WireButtons();
  void MoveCaret(int offset);
};

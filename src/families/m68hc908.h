#pragma once

#include <cstdint>

#include "families/hc908frame.h"
#include "families/mcufamily.h"
#include "link/protocol/hc908cmds.h"

// MC68HC(9)08 parts in monitor mode: the connect frame carries the eight
// security bytes, memory is read in blocks of 16, the EEPROM arrays and
// their protect registers are programmed byte by byte through the routine
// the device's algorithm number gives for each address, and the flash
// arrays of the flash parts by pages with our module's routines. The
// monitor's baud rate follows the part's oscillator; "Auto Baud Rate"
// searches for it. Shows the HC908 panel (Thc908Frame).
class TMC68HC908 : public TMcuFamily {
public:
  explicit TMC68HC908(const TDevInfo& info);

  Thc908Frame* Frame() const { return static_cast<Thc908Frame*>(MemoryFrame); }

  void SetModule(TDevicePage* page) override;
  void UpdateRange() override;
  TTaskResult DeviceProgram() override;
  TTaskResult ReadBlock(int& offset, std::uint8_t* buffer) override;
  TTaskResult ConnectRead() override;
  TTaskResult ConnectWrite() override;
  TTaskResult TestConnectionOnce() override;

  // Serial link and monitor entry, with or without the security bytes.
  virtual TTaskResult Connect(bool useSecurity);
  virtual TTaskResult AutoBaudRate();
  TTaskResult EraseFlash();
  // The EEPROM timer dividers from the oscillator (35 us a tick).
  TTaskResult SetEepromTiming();
  // One byte through the routine its address needs; `offset` advances on success.
  TTaskResult ProgramByte(int& offset, std::uint8_t value);
  bool Programmable(int offset) const override;

  TTaskResult ReadBtnClick() override;
  TTaskResult ProgramBtnClick() override;
  TTaskResult VerifyBtnClick() override;
  TTaskResult AutoBaudBtnClick();
  TTaskResult EraseFlashBtnClick();

  // The rate the search tries at step i (1..80).
  static int SearchRate(int step);
  static constexpr int SearchSteps = 80;

  enum class TRoutine { None, Eeprom, Protect, Flash1, Flash2 };
  struct TTarget {
    TRoutine Routine = TRoutine::None;
    std::uint32_t Control = 0; // EEPROM control register, or FLCR
    std::uint32_t Protect = 0; // FLBPR of a flash array
  };
  // The routine for a device address by the algorithm number.
  static TTarget RoutineOf(int alg, std::uint32_t address);
  // The last address of the flash segment holding `address` (inclusive).
  static std::uint32_t FlashSegmentEnd(std::uint32_t address);

protected:
  static TMcuTraits Traits908();
  THC05Frame& PanelOf(TFramedPage& page) override { return page.Panel<Thc908Frame>(); }

private:
  // False with a message when the security bytes are used and their text
  // does not read as eight bytes; checked before any traffic.
  bool SecurityUsable() const;
  TTaskResult ProgramAll();
  TTaskResult ProgramMarked();
  TTaskResult ProgramEepromByte(std::uint32_t address, std::uint8_t value, std::uint32_t control);
  TTaskResult ProgramProtectRegister(std::uint32_t address, std::uint8_t value,
                                     std::uint32_t control);
  // Up to one page from `offset`: the bytes left of the segment and range.
  TTaskResult ProgramFlash(int& offset, int last, const TTarget& target);
  TTaskResult WriteRegister(std::uint32_t address, std::uint8_t value);
  void ReportUnprogrammable(int offset);
};

#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "devices/devbase.h"
#include "families/frameddevice.h"
#include "families/framedpage.h"
#include "families/hc05frame.h"
#include "families/talkers.h"
#include "link/protocol/motorolacmds.h"
#include "link/usbinterface.h"

// What a microcontroller family states instead of overriding: its protocol
// module, its block commands and chunks, whether the bit rate follows from
// the panel's oscillator, its blank check, the erased value and the pins.
struct TMcuTraits {
  // The block commands of the class's group; their frames are TBlockFrame's.
  struct TBlockCommands {
    std::uint16_t Read = CmdMotRead;
    std::uint16_t Write = CmdMotWrite;
    // At most this many bytes in one block (the read chunk).
    std::uint8_t MaxRead = MotMaxRead;
    // The write reply names the address after the failing byte (NEC, CR16);
    // otherwise the failing byte itself.
    bool ErrorPastByte = false;
  };
  TModule Module = tmMotorola;
  TBlockCommands Blocks;
  // A program of the range goes in blocks of this many bytes.
  std::uint8_t WriteChunk = MotWriteBlock;
  // False for families that find the chip's rate themselves ("Auto").
  bool NeedsOscillator = true;
  // False for families without a blank check: the button is hidden.
  bool OffersBlankCheck = true;
  // What an erased byte reads.
  std::uint8_t Blank = 0xFF;
  // The pins P1..P9 of the class.
  std::array<std::string, 9> PinNames;
};

// Base of the microcontroller families that show the MCU memory panel. It
// owns the panel handling (areas, oscillator, buttons), UpdateRange, the
// read, verify, blank-check and program loops with the "Address: %4.4xh"
// report, the connection test and the configuration register. Each operation
// opens its own connection and ends with PowerOff and ReleasePins.
//
// A family states its TMcuTraits and changes what differs:
//  - ConnectRead / ConnectWrite / TestConnectionOnce: its connection;
//  - ReadBlock / WriteBlock: block commands of another frame than TBlockFrame's;
//  - SetModule: run this one, then show its own buttons.
class TMcuFamily : public TFramedDevice<THC05Frame> {
public:
  using TBlockCommands = TMcuTraits::TBlockCommands;

  TMcuFamily(const TDevInfo& info, const TMcuTraits& traits);

  void SetModule(TDevicePage* page) override;
  TTaskResult DeviceProgram() override;
  TTaskResult DeviceRead() override;
  TTaskResult DeviceVerify() override;
  // Verifies the marked bytes inside the range (after a program of only those).
  TTaskResult VerifyModified();
  TTaskResult DeviceBlankCheck() override;
  void DeviceConfigRegister(void* sender) override;

  virtual TTaskResult ReadBlock(int& offset, std::uint8_t* buffer);
  virtual TTaskResult WriteBlock(int& offset, const std::uint8_t* data, int count);
  virtual TTaskResult ConnectRead() = 0;
  virtual TTaskResult ConnectWrite() = 0;
  virtual TTaskResult TestConnectionOnce() = 0;
  virtual TTaskResult LockoutDisable() { return trSuccess; }
  virtual TTaskResult LockoutEnable() { return trSuccess; }
  virtual TTaskResult TestConnection();
  virtual TTaskResult ProgramConfigRegister();
  virtual TTaskResult ReadConfigRegister();

  // Button handlers: each runs its operation through the task runner.
  virtual TTaskResult ReadBtnClick();
  virtual TTaskResult ProgramBtnClick();
  virtual TTaskResult VerifyBtnClick();
  virtual TTaskResult BlankCheckBtnClick();
  TTaskResult LockoutDisableBtnClick();
  TTaskResult LockoutEnableBtnClick();
  TTaskResult ConfigRegReadClick();
  TTaskResult ConfigRegProgramClick();
  TTaskResult TestConnectionBtn();

  int BaseAddress() const;
  // The EEPROM area as toolchains place it: at its device address.
  std::vector<TFileWindow> FileWindows() const override;
  // Areas: sets base address and range from the radio buttons.
  virtual void UpdateRange();

  const TMcuTraits& Traits() const { return McuTraits; }

protected:
  // The buffer offset of the connection test's byte.
  virtual int TestWriteOffset() const { return 0; }

  // Module RAM := the talker (or another target program); trUSBError when
  // the download fails.
  TTaskResult DownloadTalker(const TTalker& talker);
  // Reads `count` bytes at a device address with the class's read command
  // (reply count checked).
  TTaskResult ReadAt(std::uint32_t address, std::uint8_t count, std::uint8_t* buffer,
                     std::uint8_t& done);
  // True when the page, the panels and the range are sound and the
  // oscillator is usable; the buffer is grown to cover the range. Otherwise
  // a message, one counted error and false, before any target traffic.
  // Without the range only page, panels and oscillator are checked.
  bool PrepareFor(bool withRange);
  bool PrepareRange() override { return PrepareFor(true); }
  // Reads and checks open the read connection.
  TTaskResult OpenTarget() override { return ConnectRead(); }
  TTaskResult ReadRangeBlock(int& offset, std::uint8_t* into) override {
    return ReadBlock(offset, into);
  }
  std::size_t RangeBlockSize() const override { return McuTraits.Blocks.MaxRead; }
  // The connection, the work, then PowerOff and ReleasePins whatever happened.
  using TFramedDevice::Connected;
  TTaskResult Connected(const std::function<TTaskResult()>& connect,
                        const std::function<TTaskResult()>& work);
  TTaskResult Run(TE2Operation operation, std::function<TTaskResult()> task, bool withRange = true);
  TTaskResult ProgramModified();
  TTaskResult ProgramRange();
  void ProcessMessages() const;
  // The oscillator in kHz from the panel (0 for "Auto").
  int Oscillator() const;
  // Adds "Address: %4.4xh" for a failing write at a buffer offset.
  void ReportWriteAddress(int offset) const;

  TMcuTraits McuTraits;

private:
  void WireButtons();
  // The configuration register's address of the dialog's layout.
  int ConfigRegisterAddress() const;
  // The register's address once the part is prepared for it; -1, said, when it has none.
  int ConfigRegisterTarget();
  // Runs `work` with the range redirected to one byte at `address`, base 0.
  TTaskResult AtRegister(int address, const std::function<TTaskResult()>& work);
};


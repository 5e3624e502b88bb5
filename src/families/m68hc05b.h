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

// Base of the microcontroller families that show the MCU memory panel. It
// owns the panel handling (areas, oscillator, buttons), UpdateRange, the
// read, verify, blank-check and program loops with the "Address: %4.4xh"
// report, the connection test and the configuration register. Each operation
// opens its own connection and ends with PowerOff and ReleasePins.
//
// A family derives from it and changes what differs:
//  - ConnectRead / ConnectWrite / TestConnectionOnce: its connection;
//  - ReadBlock / WriteBlock: its block commands (the base sends 0x2001/0x2002);
//  - SetModule: run this one, then relabel the pins and show its buttons;
//  - NeedsOscillator: false when it runs without a fixed oscillator;
//  - the talkers (ReadTalker / WriteTalker) in its constructor.
class TMC68HC05B : public TFramedDevice<THC05Frame> {
public:
  // The block commands of the class's group; their frames are TBlockFrame's.
  struct TBlockCommands {
    std::uint16_t Read = CmdMotRead;
    std::uint16_t Write = CmdMotWrite;
    std::uint8_t MaxRead = MotMaxRead;
    // The write reply names the address after the failing byte (NEC, CR16);
    // otherwise the failing byte itself.
    bool ErrorPastByte = false;
  };

  explicit TMC68HC05B(const TDevInfo& info);

  TTalker ReadTalker;
  TTalker WriteTalker;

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
  virtual TTaskResult ConnectRead();
  virtual TTaskResult ConnectWrite();
  virtual TTaskResult TestConnectionOnce();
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
  // The serial bit rate the oscillator gives (9600 at 4000 kHz).
  static float BitRateOf(int oscillatorKHz) { return oscillatorKHz / 0.4166666f; }

  static constexpr std::uint8_t WriteChunk = MotWriteBlock;

protected:
  // The buffer offset of the connection test's byte.
  virtual int TestWriteOffset() const { return 0; }
  // False for families that find the chip's rate themselves ("Auto").
  virtual bool NeedsOscillator() const { return true; }
  // False for families without a blank check: the button is hidden.
  virtual bool OffersBlankCheck() const { return true; }
  // The pins P1..P9 of the class.
  virtual std::array<std::string, 9> PinNames() const;

  // Module RAM := the talker; trUSBError when the download fails.
  TTaskResult DownloadTalker(const TTalker& talker);
  // A connect frame (0x2003 or 0x2005) with the timings, byte 2 and the pin
  // limits of the connection panel with the boot-voltage window; the pin
  // results are shown whatever the status.
  TTaskResult SendConnect(std::uint16_t command, std::uint8_t byte2 = 0);
  // A start frame with the talker's size byte; `reply` holds the answer.
  TTaskResult SendStart(std::uint16_t command, std::uint8_t size, TFrame& reply);
  // Reads `count` bytes at a device address with the class's read command
  // (reply count checked).
  TTaskResult ReadAt(std::uint32_t address, std::uint8_t count, std::uint8_t* buffer,
                     std::uint8_t& done);
  // True when the page, the panels and the range are sound and the
  // oscillator is usable; the buffer is grown to cover the range. Otherwise
  // a message, one counted error and false, before any target traffic.
  // Without the range only page, panels and oscillator are checked.
  bool Prepare(bool withRange = true);
  // The connection, the work, then PowerOff and ReleasePins whatever happened.
  TTaskResult Connected(const std::function<TTaskResult()>& connect,
                        const std::function<TTaskResult()>& work);
  TTaskResult Run(TE2Operation operation, std::function<TTaskResult()> task, bool withRange = true);
  TTaskResult ReadAndCheck(const std::function<void(int, std::uint8_t)>& check);
  TTaskResult ProgramModified();
  TTaskResult ProgramRange();
  static void ProcessMessages();
  // The oscillator in kHz from the panel (0 for "Auto").
  int Oscillator() const;

  TBlockCommands Blocks;

private:
  void WireButtons();
  // The configuration register's address of the dialog's layout.
  int ConfigRegisterAddress() const;
  // Runs `work` with the range redirected to one byte at `address`, base 0.
  TTaskResult AtRegister(int address, const std::function<TTaskResult()>& work);
};

// Adds "Address: %4.4xh" for a failing write at a buffer offset.
void ReportWriteAddress(int offset);

#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "devices/configreg.h"
#include "devices/devbase.h"
#include "families/atmelframe.h"
#include "families/frameddevice.h"
#include "families/framedpage.h"
#include "link/usbinterface.h"

// The serial programming interface the AVR and AT89S parts share: the
// panel, the connect frame and programming enable, raw instructions, the
// signature check, block and page programming and the loops. The
// instruction sets (fuses, lock bits, calibration, signature bytes) are the
// subclasses': TAT90S23 for the AVR parts, TAT89S51 and TAT89S8252 for the
// 8051 ones. Every operation runs inside one connection (connect,
// programming enable, the work, then PowerOff and ReleasePins whatever
// happened).
class TAtmelIsp : public TFramedDevice<TAtmelFrame1> {
public:
  explicit TAtmelIsp(const TDevInfo& info);

  // The last values shown in the fuse and lock dialogs (FFh: unprogrammed).
  TConfigImage FuseImage;
  TConfigImage LockImage;

  void SetModule(TDevicePage* page) override;
  void EnterModule(void* sender) override { TDevice::EnterModule(sender); }
  void ExitModule(void* sender) override { TDevice::ExitModule(sender); }
  TTaskResult DeviceProgram() override;
  TTaskResult DeviceRead() override;
  TTaskResult DeviceVerify() override;
  TTaskResult DeviceBlankCheck() override;
  void DeviceFuseBits(void* sender) override;
  void DeviceLockBits(void* sender) override;

  virtual TTaskResult ReadBlock(int& offset, std::uint8_t* buffer);
  virtual TTaskResult WriteBlock(int& offset, const std::uint8_t* data, std::uint8_t count);
  virtual TTaskResult WritePage(int offset, const std::uint8_t* data, int length);
  virtual TTaskResult Connect();
  // Chip erase (ACh 80h in both instruction sets).
  virtual TTaskResult ChipErase();
  // Without an instruction set's own: "has no fuse bits", "cannot be read"
  // (write-only lock bits), "has no calibration byte".
  virtual TTaskResult ProgramFuseBits();
  virtual TTaskResult ReadFuseBits();
  virtual TTaskResult ProgramLockBits() = 0;
  virtual TTaskResult ReadLockBits();
  virtual TTaskResult ReadCalibration();

  // Button handlers: each runs its operation through the task runner.
  virtual TTaskResult ReadBtnClick();
  virtual TTaskResult ProgramBtnClick();
  virtual TTaskResult VerifyBtnClick();
  virtual TTaskResult BlankCheckBtnClick();
  TTaskResult ChipEraseBtnClick();
  TTaskResult FuseBitsProgramClick();
  TTaskResult FuseBitsReadClick();
  TTaskResult LockBitsProgramClick();
  TTaskResult LockBitsReadClick();
  TTaskResult CalibrationBtnClick();

  bool EepromSelected() const { return MemoryFrame && !MemoryFrame->FlashSelected; }
  // An AVR's flash is words, low byte first, as its files hold them; the
  // EEPROM and the AT89S memories are bytes.
  TBufferWords BufferWords() const override {
    if (e2org != 16 || !MemoryFrame || !MemoryFrame->FlashSelected) return {};
    return {2, true};
  }
  // The EEPROM as the AVR toolchain's files place it, at 810000h (an 8051
  // class without one says so).
  std::vector<TFileWindow> FileWindows() const override;
  static constexpr std::uint64_t FileEepromAddress = 0x810000;
  static constexpr std::uint64_t FileFuseAddress = 0x820000;
  // Range update of both radio buttons.
  void UpdateRange();

  static constexpr std::uint8_t BlockSize = 8; // unpaged programming
  // Programming enable is tried this often before the part counts as absent.
  static constexpr int EnableTries = 4;

protected:
  // The block commands of the selected area and the address a block sends.
  virtual std::uint16_t ReadCommand(bool eeprom) const;
  virtual std::uint16_t WriteCommand(bool eeprom) const;
  virtual std::uint32_t BlockAddress(int offset, bool eeprom) const;
  // The signature read instruction's first three bytes for byte `index`;
  // false when the part's serial set has none.
  virtual bool SignatureInstruction(int index, std::array<std::uint8_t, 3>& bytes) const = 0;
  // Programming enable after the connect frame.
  virtual TTaskResult EnableProgramming();

  TTaskResult SendConnect();
  // One raw ISP instruction (0x1202), a query (0x1203) and a short one (0x1204).
  TTaskResult Instruction(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
                          std::uint8_t length = 4);
  TTaskResult Query(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t& answer);
  TTaskResult ShortInstruction(std::uint8_t b0, std::uint8_t b1);
  // The part in the socket is the selected one (its signature read back);
  // otherwise a message and nothing is written.
  TTaskResult CheckSignature();
  // Waits on the module's clock (the virtual module's own) or the host's.
  void WaitMs(std::uint32_t ms) const;
  // Every operation's connection is Connect (Connected: connect, work,
  // power off, release); reads go block by block.
  TTaskResult OpenTarget() override { return Connect(); }
  TTaskResult ReadRangeBlock(int& offset, std::uint8_t* into) override {
    return ReadBlock(offset, into);
  }
  std::size_t RangeBlockSize() const override { return FrameSize; }
  TTaskResult Run(TE2Operation operation, std::function<TTaskResult()> task, bool withRange = true);
  bool PrepareRange() override { return PanelsReady() && RangeReady(MemoryFrame->EndLimit()); }
  // A fuse or lock value that locks an ISP programmer out needs a second yes.
  bool ConfirmDangerousFuses(const TConfigImage& image, int layout) const;
  // The image the dialog holds for `layout` when it is open, else `own`.
  TConfigImage DialogImage(int layout, const TConfigImage& own) const;
  // A read's bytes go into the device's image, and into the dialog when it shows them.
  void ShowReadImage(int layout, TConfigImage& own, const TConfigImage& read);
  static bool LayoutUsesByte(int layout, int byteIndex);
  // A register value as the message panel and the command line show it: one
  // byte as "FCh", more as "E1,99".
  static std::string RegisterText(const std::uint8_t* bytes, int count);

  int DialogLayout = 0; // the layout the dialog shows for this device (0: closed)

private:
  void WireButtons();
  TTaskResult ProgramLoop();
};

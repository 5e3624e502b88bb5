#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "devices/devactionlist.h"
#include "devices/devinfo.h"
#include "devices/familycontext.h"
#include "link/errcodes.h"

class TDevice;
class TDevicePage;
class TXHexEdit;

// Fired by family SetModule overrides with the frames on the page's programmer
// and connections tabs (window controls, opaque to the models).
using TSelectDeviceEvent =
    std::function<void(TDevice* device, void* programmerTab, void* connectionsTab)>;

// Base of every registry entry. The description record's fields are the
// device's own fields (same names, types and order).
class TDevice : public TDevInfo {
public:
  explicit TDevice(const TDevInfo& info);
  virtual ~TDevice();
  TDevice(const TDevice&) = delete;
  TDevice& operator=(const TDevice&) = delete;

  TSelectDeviceEvent OnSelectDevice;
  TDevicePage* HepPage = nullptr; // not owned
  TXHexEdit* XHexEdit = nullptr;  // the page's buffer, not owned
  std::unique_ptr<TDevActionList> DevActionList;
  TModule Module = tmNone;

  virtual bool SetupRead() { return true; }
  virtual bool SetupWrite() { return true; }
  virtual void SetModule(TDevicePage* page);
  virtual void EnterModule(void* sender);
  virtual void ExitModule(void* sender);
  virtual TTaskResult DeviceProgram() { return trSuccess; }
  virtual TTaskResult DeviceRead() { return trSuccess; }
  virtual TTaskResult DeviceVerify() { return trSuccess; }
  virtual TTaskResult DeviceBlankCheck() { return trSuccess; }
  virtual void DeviceSettings(void* sender);
  virtual void DeviceConfigRegister(void* sender) { (void)sender; }
  // Devices whose configuration dialog only edits the buffer (its Program
  // acts as OK) write the buffer's configuration word to the part through
  // this, verified, as one task: the command line's "config program".
  virtual TTaskResult WriteConfigRegisterToPart() { return trDevError; }
  virtual void DeviceFuseBits(void* sender) { (void)sender; }
  virtual void DeviceLockBits(void* sender) { (void)sender; }
  // A data file's bytes as this device's buffer lays them out, and back: a
  // family whose buffer places a word elsewhere than its files do moves it.
  virtual void FileToBuffer(std::vector<std::uint8_t>& bytes) const { (void)bytes; }
  virtual void BufferToFile(std::vector<std::uint8_t>& bytes) const { (void)bytes; }
  // How the chosen memory sits in the buffer: two bytes a word, and which
  // comes first, where the part is word-organised (a PIC's program memory,
  // an AVR's flash, an x16 Microwire memory); one byte otherwise. The hex
  // view's word view follows it.
  struct TBufferWords {
    int Bytes = 1;
    bool LowFirst = true;
  };
  virtual TBufferWords BufferWords() const { return {}; }
  // What an erased part holds at a buffer offset (a PIC's blank word is 3FFFh,
  // not FFFFh): the bytes a file leaves out.
  virtual std::uint8_t BlankByte(int offset) const {
    (void)offset;
    return 0xFF;
  }
  // An area toolchains write at a device address of its own (HC11 EEPROM at
  // B600h, a baseline PIC's configuration word at 1FFEh): `Size` file
  // addresses from `File` are the buffer's from `Buffer`. Files at buffer
  // offsets keep working beside them; with `Output` a read of the area is
  // written at the device address too.
  struct TFileWindow {
    std::uint64_t File = 0;
    std::uint64_t Size = 0;
    std::int64_t Buffer = 0;
    bool Output = true;
    // Set for an area the chosen one is not (an AVR file's EEPROM section
    // while the flash is chosen): its bytes are left out, and this says where
    // they go instead.
    const char* Elsewhere = nullptr;
  };
  virtual std::vector<TFileWindow> FileWindows() const { return {}; }
  // False for a buffer offset the chosen area cannot program (registers and
  // RAM in an HC908's address space): a file with data there is refused.
  virtual bool Programmable(int offset) const {
    (void)offset;
    return true;
  }

  TDevInfo GetDevInfo() const { return static_cast<const TDevInfo&>(*this); }
  void SetDevInfo(const TDevInfo& info);
  TTaskResult ProgramDev() { return DeviceProgram(); }
  void OnDevActionClick(TDevActionList* sender, TDevAction* action, const std::string& script);

  // Forgets a page that goes away, so no operation reaches its freed buffer.
  virtual void DetachPage(const TDevicePage* page);
  // True when the device is attached to a page with a buffer; otherwise adds
  // a message and an operation must fail without touching the module.
  bool CheckPage() const;

  // The link, services and task runner this device works through (set when
  // a page attaches it); the families call these, not the globals.
  void SetContext(const TFamilyContext& context) { Context = context; }
  const TFamilyContext& GetContext() const { return Context; }
  TUSBInt& Link() const;
  TAppServices& Services() const;
  TTaskForm& TaskForm() const;

private:
  TFamilyContext Context;
};

// Hosts the models cannot depend on: the script engines that run an action's
// procedure and the settings dialog. The program sets them at start.
using TActionScriptRunner = std::function<void(std::uint8_t language, const std::string& compiled,
                                               const std::string& procName)>;
void SetActionScriptRunner(TActionScriptRunner runner);
using TDeviceDialog = std::function<void(TDevice& device)>;
void SetDeviceSettingsDialog(TDeviceDialog dialog);
// The configuration-register dialog: shows a layout with the families' Program
// and Read handlers (either may be empty); returns 1 for OK, 0 otherwise.
using TConfigRegDialog = std::function<int(int layout, std::function<void()> programHandler,
                                           std::function<void()> readHandler)>;
void SetConfigRegDialog(TConfigRegDialog dialog);
// Shows it through the hook; 0 when none is installed or the layout is not in the table.
int ShowConfigRegDialog(int layout, std::function<void()> programHandler,
                        std::function<void()> readHandler);
class TConfigReg;
TConfigReg& ConfigReg(); // the one register model whose image the families fill

// Message of an operation started with no programmer page attached.
extern const char* const NoPageMessage;

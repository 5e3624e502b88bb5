#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TVirtualModule;
class TTargetPart;
class TCommandGroup;

// What the socket needs to know of the device being operated on, copied from
// its description record by the caller (the simulator knows no device model).
struct TSocketPartDesc {
  std::string ClassCode; // "i2cn", "miwi", "m25p", ...
  std::string Name;      // "24C02"
  std::uint32_t Capacity = 0;
  std::uint8_t Org = 8;
  std::uint8_t AddressBits = 0; // e2len
  std::uint8_t Pin7 = 0;
  std::uint8_t Slave = 0;    // I2CSlave
  std::uint32_t WriteUs = 0; // e2Tw
  // Microcontrollers: the memory map, the crystal and the mask set.
  std::uint32_t E2Start = 0;       // EEPROM's address
  std::uint32_t MemCap = 0;        // the whole map ("All Memory")
  std::uint32_t OscillatorKHz = 0; // the part's crystal (0: a typical one)
  bool HasEeprom = true;
  bool Ver1 = false;              // the second mask set of a class
  std::uint16_t ConfigOption = 0; // layout of the configuration register
  std::int32_t Alg = 0;           // the programming algorithm of the record
  std::uint32_t WriteControl = 0; // NEC: the EEPROM write-control register (EEWC)
  bool EepromDividers = false;    // HC908: the EEPROM timer divider registers exist
};

// A part made for the socket: the model behind the pins, its contents in
// buffer order (for --target-image and --target-dump) and the command groups
// of the firmware that talks to it.
struct TSocketEntry {
  std::shared_ptr<TTargetPart> Part;
  std::function<std::vector<std::uint8_t>()> Dump;
  // An image shorter than the part leaves the rest erased; a longer one is cut.
  std::function<void(const std::vector<std::uint8_t>&)> Load;
  // A separate EEPROM space (AVR, AT89S8252), for --target-eeprom; empty otherwise.
  std::function<std::vector<std::uint8_t>()> DumpEeprom;
  std::function<void(const std::vector<std::uint8_t>&)> LoadEeprom;
  std::vector<std::pair<std::uint8_t, std::shared_ptr<TCommandGroup>>> Groups;
  // Arms a fault of the part or its firmware by name (the text after "part:");
  // false with a reason for a name the part does not know.
  std::function<bool(const std::string& name, std::string& error)> Fault;
};

using TSocketFactory = std::function<TSocketEntry(const TSocketPartDesc& partDesc)>;

// Each family's part registers under the family's class codes, with the
// names of its faults for help and messages ("I2C parts: noack, ...").
void RegisterSocketPart(const std::string& classCode, TSocketFactory factory,
                        std::string faultHelp = {});
bool HasSocketPart(const std::string& classCode);

// A part built into a program from files of its own (a test family, an
// example) registers itself with one static object instead of a line in
// virtualsocket.cpp: `const TSocketPartRegistrar kx1(RegisterKX1SocketParts);`.
// The function runs on the first look-up, after the built-in parts.
struct TSocketPartRegistrar {
  explicit TSocketPartRegistrar(void (*registerParts)());
};
// "--fault part:NAME": the faults of every registered part, for --help.
std::string SocketFaultHelp();
// The fault names a class's part knows ("" when it knows none).
std::string SocketFaultNames(const std::string& classCode);

// The virtual module's socket: holds one part matching the device being
// operated on, erased unless given an image.
class TVirtualSocket {
public:
  explicit TVirtualSocket(TVirtualModule& module) : Module(module) {}

  // Puts a fresh part for the device in the socket (registering its command
  // groups on the module). False with a reason when no part stands for the
  // class.
  bool Insert(const TSocketPartDesc& partDesc, std::string& error,
              const std::vector<std::uint8_t>* image = nullptr,
              const std::vector<std::uint8_t>* eeprom = nullptr);
  void Remove();

  TTargetPart* Part() const { return Entry.Part.get(); }
  template <class T> T* PartAs() const { return dynamic_cast<T*>(Entry.Part.get()); }
  std::vector<std::uint8_t> Dump() const;
  std::vector<std::uint8_t> DumpEeprom() const; // empty without a separate EEPROM
  // A fault of the part in the socket by its name; false with a reason.
  bool AddFault(const std::string& name, std::string& error);
  const TSocketEntry& Current() const { return Entry; }

private:
  TVirtualModule& Module;
  TSocketEntry Entry;
  std::string ClassCode;
};

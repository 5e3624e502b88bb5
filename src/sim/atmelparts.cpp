// The AVR and AT89S parts of the virtual socket: their data-sheet facts by
// name, and their registration under the family's class codes.

#include <algorithm>
#include <memory>

#include "sim/atmelcommands.h"
#include "sim/atmelpart.h"
#include "sim/countfault.h"
#include "sim/virtualsocket.h"

namespace {
using TStyle = TAvrLockStyle;

struct TRow {
  const char* Name;
  TAtmelSet Set;
  std::uint32_t Flash, Eeprom, PageWords;
  std::uint8_t S1, S2; // signature bytes 2 and 3 (the first is 1Eh)
  std::uint8_t F0, F1, F2;
  TStyle Style;
  std::uint32_t FlashUs, EepromUs, EraseUs;
  int RstdisblByte, RstdisblBit;
};

constexpr TAtmelSet Avr = TAtmelSet::Avr;
constexpr TAtmelSet S51 = TAtmelSet::At89S51;
constexpr TAtmelSet S8252 = TAtmelSet::At89S8252;

// The fuse bytes are as a new part reads them: SPIEN (bit 5 of the AT90S
// parts' fuse byte) comes programmed.
// clang-format off
constexpr TRow Rows[] = {
    // name        set   flash    eeprom  page  signature   fuses (low, high, ext) lock style           write times (us)     RSTDISBL
    {"AT90S1200",  Avr,  0x400,   64,     0,    0x90, 0x01, 0xFF, 0xFF, 0xFF, TStyle::Classic,      4000, 4000, 9000,    -1, 0},
    {"AT90S2313",  Avr,  0x800,   128,    0,    0x91, 0x01, 0xFF, 0xFF, 0xFF, TStyle::Classic,      4000, 4000, 9000,    -1, 0},
    {"AT90S2323",  Avr,  0x800,   128,    0,    0x91, 0x02, 0xDE, 0xFF, 0xFF, TStyle::Combined,     4000, 4000, 9000,    -1, 0},
    {"AT90S2343",  Avr,  0x800,   128,    0,    0x91, 0x03, 0xDE, 0xFF, 0xFF, TStyle::Combined,     4000, 4000, 9000,    -1, 0},
    {"AT90S2333",  Avr,  0x800,   128,    0,    0x91, 0x05, 0xDA, 0xFF, 0xFF, TStyle::Classic,      4000, 4000, 9000,    -1, 0},
    {"AT90S4433",  Avr,  0x1000,  256,    0,    0x92, 0x03, 0xDA, 0xFF, 0xFF, TStyle::Classic,      4000, 4000, 9000,    -1, 0},
    {"AT90S4434",  Avr,  0x1000,  256,    0,    0x92, 0x02, 0xDF, 0xFF, 0xFF, TStyle::Combined,     4000, 4000, 9000,    -1, 0},
    {"AT90S8515",  Avr,  0x2000,  512,    0,    0x93, 0x01, 0xFF, 0xFF, 0xFF, TStyle::Classic,      4000, 4000, 9000,    -1, 0},
    {"AT90S8535",  Avr,  0x2000,  512,    0,    0x93, 0x03, 0xDF, 0xFF, 0xFF, TStyle::Combined,     4000, 4000, 9000,    -1, 0},
    {"ATtiny2313", Avr,  0x800,   128,    16,   0x91, 0x0A, 0x64, 0xDF, 0xFF, TStyle::Mega,         4500, 4000, 9000,     1, 0},
    {"ATtiny12",   Avr,  0x400,   64,     0,    0x90, 0x05, 0x52, 0xFF, 0xFF, TStyle::Classic,      4500, 4000, 9000,     0, 4},
    {"ATtiny15",   Avr,  0x400,   64,     0,    0x90, 0x06, 0x5C, 0xFF, 0xFF, TStyle::Classic,      4500, 4000, 9000,     0, 4},
    {"ATmega8",    Avr,  0x2000,  512,    32,   0x93, 0x07, 0xE1, 0xD9, 0xFF, TStyle::Mega,         4500, 9000, 9000,     1, 7},
    {"ATmega16",   Avr,  0x4000,  512,    64,   0x94, 0x03, 0xE1, 0x99, 0xFF, TStyle::Mega,         4500, 9000, 9000,    -1, 0},
    {"ATmega64",   Avr,  0x10000, 2048,   128,  0x96, 0x02, 0xE1, 0x99, 0xFD, TStyle::Mega,         4500, 9000, 9000,    -1, 0},
    {"ATmega103",  Avr,  0x20000, 4096,   0,    0x97, 0x01, 0xDF, 0xFF, 0xFF, TStyle::Classic,      4000, 4000, 18000,   -1, 0},
    {"ATmega128",  Avr,  0x20000, 4096,   128,  0x97, 0x02, 0xE1, 0x99, 0xFD, TStyle::Mega,         4500, 9000, 9000,    -1, 0},
    {"ATmega161",  Avr,  0x4000,  512,    64,   0x94, 0x01, 0xDA, 0xFF, 0xFF, TStyle::Mega,         4000, 4000, 18000,   -1, 0},
    {"ATmega162",  Avr,  0x4000,  512,    64,   0x94, 0x04, 0x62, 0x99, 0xFF, TStyle::Mega,         4500, 9000, 9000,    -1, 0},
    {"ATmega163",  Avr,  0x4000,  512,    64,   0x94, 0x02, 0xD2, 0xF9, 0xFF, TStyle::Mega,         4000, 4000, 18000,   -1, 0},
    {"ATmega323",  Avr,  0x8000,  1024,   64,   0x95, 0x01, 0xD2, 0x99, 0xFF, TStyle::Mega,         4000, 4000, 18000,   -1, 0},
    {"ATmega8515", Avr,  0x2000,  512,    32,   0x93, 0x06, 0xE1, 0xD9, 0xFF, TStyle::Mega,         4500, 9000, 9000,    -1, 0},
    {"ATmega8535", Avr,  0x2000,  512,    32,   0x93, 0x08, 0xE1, 0xD9, 0xFF, TStyle::Mega,         4500, 9000, 9000,    -1, 0},
    {"AT89S51",    S51,  0x1000,  0,      0,    0x51, 0x06, 0xFF, 0xFF, 0xFF, TStyle::Classic,      1000, 1000, 500000,  -1, 0},
    {"AT89S52",    S51,  0x2000,  0,      0,    0x52, 0x06, 0xFF, 0xFF, 0xFF, TStyle::Classic,      1000, 1000, 500000,  -1, 0},
    {"AT89S8253",  S51,  0x3000,  0x800,  0,    0x73, 0x01, 0x0F, 0xFF, 0xFF, TStyle::Classic,      4000, 4000, 20000,   -1, 0},
    {"AT89S8252",  S8252, 0x2000, 0x800,  0,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, TStyle::Classic,      4000, 4000, 20000,   -1, 0},
    {"AT89S53",    S8252, 0x3000, 0,      0,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, TStyle::Classic,      4000, 4000, 20000,   -1, 0},
};
// clang-format on

TAtmelTraits TraitsFor(const TSocketPartDesc& partDesc) {
  TAtmelTraits t;
  t.Name = partDesc.Name;
  const TRow* row = nullptr;
  for (const TRow& r : Rows)
    if (partDesc.Name == r.Name) row = &r;
  if (!row) {
    // A part the table does not know (a device script's): an AVR or an
    // 8051 part by class, with the EEPROM the description gives.
    t.Set = partDesc.ClassCode == "89s5"   ? TAtmelSet::At89S8252
            : partDesc.ClassCode == "89s1" ? TAtmelSet::At89S51
                                           : TAtmelSet::Avr;
    t.EepromBytes = partDesc.Capacity;
    t.FlashBytes = 0x20000;
    return t;
  }
  t.Set = row->Set;
  t.FlashBytes = row->Flash;
  t.EepromBytes = row->Eeprom;
  t.PageWords = row->PageWords;
  t.Signature = {row->Set == TAtmelSet::At89S8252 ? std::uint8_t{0xFF} : std::uint8_t{0x1E},
                 row->S1, row->S2};
  t.Fuses = {row->F0, row->F1, row->F2};
  t.LockStyle = row->Style;
  // The fuse instruction of the data sheet's serial set.
  const std::string name = partDesc.Name;
  if (row->Style == TStyle::Combined)
    t.FuseWrite = TAvrFuseWrite::Combined;
  else if (name == "AT90S2333" || name == "AT90S4433")
    t.FuseWrite = TAvrFuseWrite::Low5;
  else if (name == "ATmega103")
    t.FuseWrite = TAvrFuseWrite::Mega103;
  if (name == "AT89S8253") {
    t.SignatureAt = 0x30;
    t.SignatureStep = 1;
  }
  t.LockModes = partDesc.Name == "AT89S51" || partDesc.Name == "AT89S52";
  t.FlashWriteUs = row->FlashUs;
  t.EepromWriteUs = row->EepromUs;
  t.EraseUs = row->EraseUs;
  t.RstdisblByte = row->RstdisblByte;
  t.RstdisblBit = row->RstdisblBit;
  // Factory calibration values differ from part to part; these are typical.
  t.Calibration = {0xA8, 0xA4, 0x9F, 0xB2};
  return t;
}

void LoadInto(std::vector<std::uint8_t>& memory, const std::vector<std::uint8_t>& image) {
  std::copy_n(image.begin(), std::min(image.size(), memory.size()), memory.begin());
}
} // namespace

void RegisterAtmelSocketParts() {
  auto factory = [](const TSocketPartDesc& partDesc) {
    auto part = std::make_shared<TAtmelPart>(TraitsFor(partDesc));
    TSocketEntry entry;
    entry.Part = part;
    // The flash is the part's memory image; the EEPROM is its own space.
    entry.Dump = [part] { return part->Flash; };
    entry.Load = [part](const std::vector<std::uint8_t>& image) { LoadInto(part->Flash, image); };
    if (!part->Eeprom.empty()) {
      entry.DumpEeprom = [part] { return part->Eeprom; };
      entry.LoadEeprom = [part](const std::vector<std::uint8_t>& image) {
        LoadInto(part->Eeprom, image);
      };
    }
    auto group = std::make_shared<TAtmelCommands>();
    entry.Groups.push_back({TAtmelCommands::Group, group});
    entry.Fault = [part, group](const std::string& name, std::string& error) {
      TAtmelFaults& f = part->Faults;
      if (name == "noecho") {
        f.NoEcho = true;
      } else if (name == "nostick") {
        f.NoStick = true;
      } else if (name == "locked") {
        // Both lock bits programmed, as a part from a finished product comes.
        f.LockedAtStart = true;
        part->Lock = part->Facts().Set == TAtmelSet::Avr         ? 0xF8
                     : part->Facts().Set == TAtmelSet::At89S8252 ? 0x1F
                                                                 : 0x03;
      } else {
        switch (ParseCountFault(name, group->CountFault.Count, error)) {
        case TCountFault::Ok:
          break;
        case TCountFault::NotCount:
        case TCountFault::Bad:
          return false;
        }
      }
      return true;
    };
    return entry;
  };
  const char* help = "AVR/AT89S parts: noecho (programming enable never answered), "
                     "nostick (the byte at 5 does not program), locked (lock bits set), "
                     "count=N (block replies carry the count N)";
  for (const char* code : {"90s2", "89s1", "89s5"})
    RegisterSocketPart(code, factory, help);
}

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/targetpart.h"

// A flash PIC in its serial programming mode, from the parts' programming
// instructions: program memory with the factory calibration word (OSCCAL)
// at its last word where the part has one, the ID words, the configuration
// word whose code-protection bits make protected memory read as 0, the
// device ID at 2006h on the parts that have one (read-only), the data
// EEPROM addressed by the low bits of the address counter, and the bulk
// erases. Words are 12 bits (baseline) or 14 bits (mid-range); unused high
// bits read 0. The part is laid out by buffer word: word w is buffer bytes 2w
// and 2w + 1, as the programmer's page holds the device.
class TPICPart : public TTargetPart {
public:
  struct TTraits {
    std::string Name;
    bool Baseline = false;
    int ProgramWords = 1024; // the calibration word included
    int EepromBytes = 0;
    bool Calibration = false;  // OSCCAL at the last program word
    bool BandGap = false;      // factory bits 13:12 of the configuration word
    std::uint16_t CpMask = 0;  // bits that protect program memory when any is 0
    std::uint16_t CpdMask = 0; // bits that protect the data EEPROM
    std::uint16_t DeviceId = 0; // DEVID at 2006h (mid-range parts that have one)
  };
  // The traits of a part by name; false for a name that is not a flash PIC.
  static bool TraitsFor(const std::string& name, TTraits& traits);

  explicit TPICPart(const TTraits& traits);

  static constexpr int MidConfigWord = 0x2007;
  static constexpr int MidIdWord = 0x2000;
  static constexpr int MidDeviceIdWord = 0x2006;
  static constexpr int MidEepromWord = 0x2100;

  const TTraits& Facts() const { return Traits; }
  std::uint16_t WordMask() const { return Traits.Baseline ? 0x0FFF : 0x3FFF; }
  int ConfigWord() const { return Traits.Baseline ? Traits.ProgramWords * 2 - 1 : MidConfigWord; }
  int IdWord() const { return Traits.Baseline ? Traits.ProgramWords : MidIdWord; }
  int CalibrationWord() const { return Traits.ProgramWords - 1; }
  // The buffer image's size in words.
  int ImageWords() const;

  // Programming mode: the counter at its start (baseline: the configuration word).
  void Enter();
  void Increment();
  void LoadConfiguration();
  int Pc() const { return Counter; }

  // The word at the counter as a read shows it (protection applied).
  std::uint16_t ReadWord() const;
  std::uint8_t ReadData() const;
  // Programs the word at the counter; the configuration word only clears bits
  // (a bulk erase sets them again).
  void WriteWord(std::uint16_t value);
  void WriteData(std::uint8_t value);
  // Erases program memory and the configuration space; with `data` the
  // EEPROM too. A baseline part erases its ID words and backup calibration
  // only when the counter is past program memory.
  void BulkErase(bool data);

  bool Protected() const { return (Image[ConfigWord()] & Traits.CpMask) != Traits.CpMask; }
  bool DataProtected() const {
    return Traits.CpdMask && (Image[ConfigWord()] & Traits.CpdMask) != Traits.CpdMask;
  }

  // Buffer-order bytes (--target-image / --target-dump).
  std::vector<std::uint8_t> Dump() const;
  void Load(const std::vector<std::uint8_t>& bytes);

  // Faults: the part does not answer (reads 0, nothing programs); one word
  // (buffer word StuckWord) keeps its value.
  bool Absent = false;
  int StuckWord = -1;
  std::vector<std::uint16_t> Image; // by buffer word; EEPROM bytes in the low byte

private:
  bool InProgram(int word) const { return word >= 0 && word < Traits.ProgramWords; }
  TTraits Traits;
  int Counter = 0;
};

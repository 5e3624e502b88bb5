#include "sim/picpart.h"

#include <algorithm>
#include <array>

namespace {
struct TRow {
  const char* Name;
  bool Baseline;
  int Words;
  int Eeprom;
  bool Calibration;
  bool BandGap;
  std::uint16_t Cp;
  std::uint16_t Cpd;
  std::uint16_t DeviceId; // DEVID at 2006h (revision bits 0); 0: none
};

// Memory sizes, protection bits and device IDs from the data sheets and
// programming specifications.
constexpr std::array<TRow, 31> Rows{{
    {"PIC12F508", true, 512, 0, true, false, 0x0008, 0, 0x0000},
    {"PIC12F509", true, 1024, 0, true, false, 0x0008, 0, 0x0000},
    {"PIC12F629", false, 1024, 128, true, true, 0x0080, 0x0100, 0x0F80},
    {"PIC12F675", false, 1024, 128, true, true, 0x0080, 0x0100, 0x0FC0},
    {"PIC16F72", false, 2048, 0, false, false, 0x0010, 0, 0x00A0},
    {"PIC16F73", false, 4096, 0, false, false, 0x0010, 0, 0x0600},
    {"PIC16F74", false, 4096, 0, false, false, 0x0010, 0, 0x0620},
    {"PIC16F76", false, 8192, 0, false, false, 0x0010, 0, 0x0640},
    {"PIC16F77", false, 8192, 0, false, false, 0x0010, 0, 0x0660},
    {"PIC16F627", false, 1024, 128, false, false, 0x3C00, 0x0100, 0x07A0},
    {"PIC16F628", false, 2048, 128, false, false, 0x3C00, 0x0100, 0x07C0},
    {"PIC16F627A", false, 1024, 128, false, false, 0x2000, 0x0100, 0x1040},
    {"PIC16F628A", false, 2048, 128, false, false, 0x2000, 0x0100, 0x1060},
    {"PIC16F648A", false, 4096, 256, false, false, 0x2000, 0x0100, 0x1100},
    {"PIC16F818", false, 1024, 128, false, false, 0x2000, 0x0100, 0x04C0},
    {"PIC16F819", false, 2048, 256, false, false, 0x2000, 0x0100, 0x04E0},
    {"PIC16F83", false, 512, 64, false, false, 0x3FF0, 0, 0x0000},
    {"PIC16F84", false, 1024, 64, false, false, 0x3FF0, 0, 0x0000},
    {"PIC16F870", false, 2048, 64, false, false, 0x3030, 0x0100, 0x0D00},
    {"PIC16F871", false, 2048, 64, false, false, 0x3030, 0x0100, 0x0D20},
    {"PIC16F872", false, 2048, 64, false, false, 0x3030, 0x0100, 0x08E0},
    {"PIC16F873", false, 4096, 128, false, false, 0x3030, 0x0100, 0x0960},
    {"PIC16F874", false, 4096, 128, false, false, 0x3030, 0x0100, 0x0920},
    {"PIC16F876", false, 8192, 256, false, false, 0x3030, 0x0100, 0x09E0},
    {"PIC16F877", false, 8192, 256, false, false, 0x3030, 0x0100, 0x09A0},
    {"PIC16F873A", false, 4096, 128, false, false, 0x2000, 0x0100, 0x0E40},
    {"PIC16F874A", false, 4096, 128, false, false, 0x2000, 0x0100, 0x0E60},
    {"PIC16F876A", false, 8192, 256, false, false, 0x2000, 0x0100, 0x0E00},
    {"PIC16F877A", false, 8192, 256, false, false, 0x2000, 0x0100, 0x0E20},
    {"PIC16F84A", false, 1024, 64, false, false, 0x3FF0, 0, 0x0560},
    {"PIC16F83A", false, 512, 64, false, false, 0x3FF0, 0, 0x0000},
}};

// Factory values: OSCCAL as MOVLW (baseline) or RETLW (mid-range) with a
// mid-scale constant, band-gap bits 10.
constexpr std::uint16_t BaselineOscCal = 0x0C24;
constexpr std::uint16_t MidOscCal = 0x3448;
constexpr std::uint16_t FactoryBandGap = 0x2000;
} // namespace

bool TPICPart::TraitsFor(const std::string& name, TTraits& traits) {
  for (const TRow& row : Rows)
    if (name == row.Name) {
      traits = {row.Name,        row.Baseline, row.Words, row.Eeprom,
                row.Calibration, row.BandGap,  row.Cp,    row.Cpd, row.DeviceId};
      return true;
    }
  return false;
}

int TPICPart::ImageWords() const {
  if (Traits.Baseline) return ConfigWord() + 1;
  return MidEepromWord + Traits.EepromBytes;
}

TPICPart::TPICPart(const TTraits& traits) : Traits(traits) {
  Image.assign(static_cast<std::size_t>(ImageWords()), WordMask());
  for (int i = 0; i < Traits.EepromBytes; ++i)
    Image[static_cast<std::size_t>(MidEepromWord + i)] = 0xFF;
  if (Traits.Calibration) {
    const std::uint16_t cal = Traits.Baseline ? BaselineOscCal : MidOscCal;
    Image[static_cast<std::size_t>(CalibrationWord())] = cal;
    if (Traits.Baseline) Image[static_cast<std::size_t>(IdWord() + 4)] = cal; // backup
  }
  if (Traits.BandGap)
    Image[MidConfigWord] = static_cast<std::uint16_t>((WordMask() & 0x0FFF) | FactoryBandGap);
  if (!Traits.Baseline && Traits.DeviceId) Image[MidDeviceIdWord] = Traits.DeviceId;
}

void TPICPart::Enter() {
  Counter = Traits.Baseline ? ConfigWord() : 0;
}

void TPICPart::Increment() {
  if (Traits.Baseline) {
    Counter = (Counter + 1) % (ConfigWord() + 1);
  } else if (Counter >= MidIdWord) {
    Counter = MidIdWord + ((Counter + 1 - MidIdWord) & 0x1FFF);
  } else {
    Counter = (Counter + 1) & 0x1FFF;
  }
}

void TPICPart::LoadConfiguration() {
  if (!Traits.Baseline) Counter = MidIdWord;
}

std::uint16_t TPICPart::ReadWord() const {
  if (Absent) return 0;
  const bool inImage = Counter >= 0 && Counter < static_cast<int>(Image.size());
  if (!inImage) return 0;
  if (InProgram(Counter)) {
    // A protected baseline part still shows its first 40h words and its
    // calibration word; everything else protected reads 0.
    const bool open = Traits.Baseline && (Counter < 0x40 || Counter == CalibrationWord());
    if (Protected() && !open) return 0;
    return Image[static_cast<std::size_t>(Counter)];
  }
  if (!Traits.Baseline && Counter >= MidEepromWord) return 0;
  return Image[static_cast<std::size_t>(Counter)] & WordMask();
}

std::uint8_t TPICPart::ReadData() const {
  if (Absent || Traits.EepromBytes == 0 || DataProtected()) return 0;
  return static_cast<std::uint8_t>(
      Image[static_cast<std::size_t>(MidEepromWord + Counter % Traits.EepromBytes)]);
}

void TPICPart::WriteWord(std::uint16_t value) {
  if (Absent || Counter == StuckWord) return;
  if (Counter < 0 || Counter >= static_cast<int>(Image.size())) return;
  if (!Traits.Baseline && Counter >= MidEepromWord) return;
  // 2004h..2006h hold no user data; the device ID is fixed.
  if (!Traits.Baseline && Counter > MidIdWord + 3 && Counter < MidConfigWord) return;
  auto& cell = Image[static_cast<std::size_t>(Counter)];
  value &= WordMask();
  if (Counter == ConfigWord()) {
    cell &= value; // only a bulk erase sets its bits again
    return;
  }
  // Protected program memory does not take writes.
  if (InProgram(Counter) && Protected()) return;
  cell = value;
}

void TPICPart::WriteData(std::uint8_t value) {
  if (Absent || Traits.EepromBytes == 0 || DataProtected()) return;
  const int word = MidEepromWord + Counter % Traits.EepromBytes;
  if (word == StuckWord) return;
  Image[static_cast<std::size_t>(word)] = value;
}

void TPICPart::BulkErase(bool data) {
  if (Absent) return;
  const int programEnd = Traits.ProgramWords;
  for (int w = 0; w < programEnd; ++w)
    Image[static_cast<std::size_t>(w)] = WordMask();
  Image[static_cast<std::size_t>(ConfigWord())] = WordMask();
  if (Traits.Baseline) {
    if (Counter >= IdWord() && Counter < ConfigWord())
      for (int w = IdWord(); w < ConfigWord(); ++w)
        Image[static_cast<std::size_t>(w)] = WordMask();
    return;
  }
  for (int w = MidIdWord; w < MidIdWord + 4; ++w)
    Image[static_cast<std::size_t>(w)] = WordMask();
  if (data)
    for (int i = 0; i < Traits.EepromBytes; ++i)
      Image[static_cast<std::size_t>(MidEepromWord + i)] = 0xFF;
}

std::vector<std::uint8_t> TPICPart::Dump() const {
  std::vector<std::uint8_t> bytes(Image.size() * 2);
  for (std::size_t w = 0; w < Image.size(); ++w) {
    bytes[2 * w] = static_cast<std::uint8_t>(Image[w]);
    bytes[2 * w + 1] = static_cast<std::uint8_t>(Image[w] >> 8);
  }
  return bytes;
}

void TPICPart::Load(const std::vector<std::uint8_t>& bytes) {
  const std::size_t words = std::min(Image.size(), bytes.size() / 2);
  for (std::size_t w = 0; w < words; ++w) {
    const auto word = static_cast<std::uint16_t>(bytes[2 * w] | (bytes[2 * w + 1] << 8));
    const bool eeprom = !Traits.Baseline && static_cast<int>(w) >= MidEepromWord;
    Image[w] = eeprom ? (word & 0xFF) : (word & WordMask());
  }
}

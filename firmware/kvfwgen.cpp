// kvfwgen: packs our module images and emits them enciphered as C++ arrays
// with their accessors.
//   kvfwgen <out.cpp> <base.ihx> <kvboot.ihx> [<dir for the plain images>
//           [<module>=<module.ihx> ...]]
//
// The base firmware and the boot firmware are SDCC builds (Intel HEX); the
// generator fills in our header (link/fwheader.h) at 0x0080, where the
// firmware keeps room for it, checks that the base firmware ends below 0x1000,
// and wraps the boot firmware in the FX2's EEPROM boot format for the boot
// EEPROM image. Protocol modules written in C are SDCC builds too (header
// and group list at 0x1000, entry at 0x1040): the generator fills in their
// header, checks their groups against the plan, that their code ends
// below the modules' variables at 0x3C00 and that their bit variables stay in
// the bit byte the base firmware keeps for bits (the linkers' maps beside the
// images say where each image's bits are). Those not yet written in C are placeholders: our
// header at 0x1000, the command groups they answer (the virtual module keeps
// their command groups until then) and an entry at 0x1040 that answers
// every frame with status 2, so that a real module never runs filler.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "firmware/kvfw.h"
#include "firmware/sermem.h"
#include "link/cipher.h"
#include "link/errcodes.h"
#include "link/fwheader.h"

namespace {

using TBytes = std::vector<std::uint8_t>;

constexpr std::uint32_t BaseVersion = 0x10020001;
constexpr std::uint32_t ModuleVersion = 0x10020000;
constexpr std::uint32_t BootUpdaterVersion = 0x10010002;
constexpr std::uint32_t BootEepromVersion = 0x10010003;

// The FX2 EEPROM boot format ("C2" load): our device ids, then records of
// big-endian length and address, ending with the write that releases the CPU.
constexpr std::uint16_t BootVendorId = 0x04B4, BootProductId = 0x8613, BootDeviceId = 0xA001;
constexpr std::uint8_t BootConfig = 0x01; // 400 kHz I2C
constexpr std::size_t BootRecordMax = 1023;

struct TModulePlan {
  TModule Module;
  std::vector<std::uint8_t> Groups;
  std::size_t BodySize;
};

// Every module of link/modules.def: placeholder body size and the groups it
// answers (size 0: no placeholder).
const std::vector<TModulePlan> ModulePlans = {
#define KV_MODULE(name, size, ...) {name, {__VA_ARGS__}, size},
#include "link/modules.def"
#undef KV_MODULE
};

// MOV DPL,#2; RET: the 8051 entry of a placeholder module.
constexpr std::uint8_t PlaceholderEntry[] = {0x75, 0x82, 0x02, 0x22};

bool Fail(const std::string& text) {
  std::cerr << "kvfwgen: " << text << "\n";
  return false;
}

// Filler that differs per image and per offset, so that a module loaded over
// another never leaves a valid-looking remnant.
std::uint8_t Filler(std::uint32_t seed, std::size_t i) {
  std::uint32_t x = seed * 0x9E3779B1u + static_cast<std::uint32_t>(i) * 0x85EBCA77u;
  x ^= x >> 15;
  x *= 0x2C1B3C6Du;
  x ^= x >> 12;
  return static_cast<std::uint8_t>(x);
}

// Intel HEX as SDCC's linker writes it: data records and the end record.
// Bytes the file leaves out inside the image are 0.
bool ReadIntelHex(const std::string& path, TBytes& image) {
  std::ifstream in(path);
  if (!in) return Fail("cannot read " + path);
  image.clear();
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const std::string where = path + ":" + std::to_string(number);
    if (line[0] != ':' || line.size() < 11 || line.size() % 2 == 0)
      return Fail(where + ": not an Intel HEX record");
    TBytes rec;
    for (std::size_t i = 1; i + 1 < line.size(); i += 2) {
      unsigned v = 0;
      if (std::sscanf(line.c_str() + i, "%2x", &v) != 1) return Fail(where + ": bad digits");
      rec.push_back(static_cast<std::uint8_t>(v));
    }
    std::uint8_t sum = 0;
    for (std::uint8_t b : rec)
      sum = static_cast<std::uint8_t>(sum + b);
    if (sum != 0 || rec.size() != rec[0] + 5u) return Fail(where + ": bad checksum or length");
    const std::size_t address = static_cast<std::size_t>(rec[1] << 8 | rec[2]);
    if (rec[3] == 1) return true;
    if (rec[3] != 0) return Fail(where + ": unexpected record type");
    if (image.size() < address + rec[0]) image.resize(address + rec[0], 0);
    std::copy(rec.begin() + 4, rec.end() - 1, image.begin() + static_cast<long>(address));
  }
  return Fail(path + ": no end record");
}

// Our header where the firmware keeps room for it; the body is what follows.
bool PutHeader(TBytes& image, std::size_t at, TImageKind kind, TModule module,
               std::uint32_t version, const std::string& name) {
  if (image.size() <= at + ImageHeaderSize ||
      !std::equal(ImageMagic, ImageMagic + 4, image.begin() + static_cast<long>(at)))
    return Fail(name + ": no room for the image header at " + std::to_string(at));
  const std::uint8_t* body = image.data() + at + ImageHeaderSize;
  const std::size_t bodySize = image.size() - at - ImageHeaderSize;
  WriteImageHeader(
      {kind, module, version, static_cast<std::uint32_t>(bodySize), ImageCrc32(body, bodySize)},
      image.data() + at);
  return true;
}

// The protocol modules still to be written in C, each with a placeholder image.
// A module the list gives no image is an error that names it, not an image
// accessor that reads past the table.
bool PlaceholderModules(std::vector<TModulePlan>& plans) {
  for (int m = tmMotorola; m < ModuleCount; ++m) {
    const auto module = static_cast<TModule>(m);
    const std::string name = ModuleName(module);
    if (name.empty()) return Fail("module " + std::to_string(m) + " has no name");
    if (static_cast<std::size_t>(m) >= ModulePlans.size() || ModulePlans[m].Module != module)
      return Fail("module " + name + " is missing from the module plans");
    const TModulePlan& plan = ModulePlans[m];
    if (module == tmKVBoot) continue; // the boot updater, built from firmware/fx2
    if (plan.BodySize == 0 || plan.Groups.empty())
      return Fail("module " + name +
                  " has no image: give it a body size and its command groups in link/modules.def");
    if (plan.Groups.size() > KV_MODULE_MAX_GROUPS)
      return Fail("module " + name + " answers more command groups than a module may list");
    plans.push_back(plan);
  }
  return true;
}

TBytes PlaceholderModule(const TModulePlan& plan, std::uint32_t seed) {
  TBytes body(plan.BodySize);
  for (std::size_t i = 0; i < body.size(); ++i)
    body[i] = Filler(seed, i);
  body[0] = static_cast<std::uint8_t>(plan.Groups.size());
  std::copy(plan.Groups.begin(), plan.Groups.end(), body.begin() + 1);
  std::copy(std::begin(PlaceholderEntry), std::end(PlaceholderEntry),
            body.begin() + (KV_MODULE_ENTRY_AT - KV_MODULE_AT - ImageHeaderSize));
  TBytes image(ProtocolModuleOffset + ImageHeaderSize + body.size());
  for (std::size_t i = 0; i < ProtocolModuleOffset; ++i)
    image[i] = Filler(seed ^ 0xA5A5u, i);
  WriteImageHeader({TImageKind::Protocol, plan.Module, ModuleVersion,
                    static_cast<std::uint32_t>(body.size()), ImageCrc32(body.data(), body.size())},
                   image.data() + ProtocolModuleOffset);
  std::copy(body.begin(), body.end(), image.begin() + ProtocolModuleOffset + ImageHeaderSize);
  return image;
}

// The bytes of internal RAM an SDCC image's bit variables take, [First, End),
// from the linker's map beside its Intel HEX (BSEG_BYTES; none: an empty range
// at 0x20).
struct TBitBytes {
  unsigned First = 0x20, End = 0x20;
};

bool ReadBitBytes(const std::string& ihxPath, TBitBytes& bits) {
  const std::string path = ihxPath.substr(0, ihxPath.rfind('.')) + ".map";
  std::ifstream in(path);
  if (!in) return Fail("cannot read " + path + ", the linker's map beside " + ihxPath);
  bits = {};
  unsigned start = 0x20, length = 0;
  std::string line;
  while (std::getline(in, line)) {
    unsigned value = 0;
    char symbol[32] = {};
    if (std::sscanf(line.c_str(), " C: %x %31s", &value, symbol) != 2) continue;
    const std::string name = symbol;
    if (name == "s_BSEG_BYTES") start = value;
    if (name == "l_BSEG_BYTES") length = value;
  }
  bits = {start, start + length};
  return true;
}

// A protocol module built by SDCC: the image from 0x1000 on, behind filler
// where the base firmware lives. Its bit variables share the bit-addressable
// bytes from 0x20 with the base firmware's (both are function temporaries,
// never live across the call into the module); past the base's bit bytes
// lie the base's variables, which a module's bits must not reach.
bool BuiltModule(const TModulePlan& plan, const std::string& path, const TBitBytes& baseBits,
                 std::uint32_t seed, TBytes& image) {
  TBytes ram;
  if (!ReadIntelHex(path, ram)) return false;
  const std::string name = ModuleName(plan.Module);
  TBitBytes bits;
  if (!ReadBitBytes(path, bits)) return false;
  if (bits.End > bits.First && bits.End > std::max(baseBits.End, baseBits.First)) {
    char text[160];
    std::snprintf(text, sizeof text,
                  ": its bit variables take internal RAM 0x%02X-0x%02X; from 0x%02X on that is "
                  "the base firmware's data",
                  bits.First, bits.End - 1, std::max(baseBits.End, baseBits.First));
    return Fail(name + text);
  }
  if (ram.size() > KV_SERMEM_AT)
    return Fail(name + ": the module ends at " + std::to_string(ram.size()) +
                "; it must end below 0x3C00, where its variables are");
  if (ram.size() <= KV_MODULE_ENTRY_AT) return Fail(name + ": no entry at 0x1040");
  const std::uint8_t* groups = ram.data() + KV_MODULE_GROUPS_AT;
  if (groups[0] != plan.Groups.size() ||
      !std::equal(plan.Groups.begin(), plan.Groups.end(), groups + 1))
    return Fail(name + ": the module's group list differs from its plan");
  for (std::size_t i = 0; i < ProtocolModuleOffset; ++i)
    ram[i] = Filler(seed ^ 0xA5A5u, i);
  if (!PutHeader(ram, ProtocolModuleOffset, TImageKind::Protocol, plan.Module, ModuleVersion,
                 name))
    return false;
  std::printf("kvfwgen: %s module %zu bytes\n", name.c_str(), ram.size() - ProtocolModuleOffset);
  image = std::move(ram);
  return true;
}

TBytes BootEepromFormat(const TBytes& firmware) {
  TBytes e = {0xC2,
              static_cast<std::uint8_t>(BootVendorId),
              static_cast<std::uint8_t>(BootVendorId >> 8),
              static_cast<std::uint8_t>(BootProductId),
              static_cast<std::uint8_t>(BootProductId >> 8),
              static_cast<std::uint8_t>(BootDeviceId),
              static_cast<std::uint8_t>(BootDeviceId >> 8),
              BootConfig};
  for (std::size_t at = 0; at < firmware.size(); at += BootRecordMax) {
    const std::size_t n = std::min(BootRecordMax, firmware.size() - at);
    e.push_back(static_cast<std::uint8_t>(n >> 8));
    e.push_back(static_cast<std::uint8_t>(n));
    e.push_back(static_cast<std::uint8_t>(at >> 8));
    e.push_back(static_cast<std::uint8_t>(at));
    e.insert(e.end(), firmware.begin() + static_cast<long>(at),
             firmware.begin() + static_cast<long>(at + n));
  }
  // last record: one byte 0 into CPUCS releases the core
  for (std::uint8_t b : {0x80, 0x01, 0xE6, 0x00, 0x00})
    e.push_back(b);
  return e;
}

void EmitArray(std::ostream& out, const std::string& name, const TBytes& data) {
  out << "const std::uint8_t " << name << "[" << data.size() << "] = {";
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (i % 16 == 0) out << "\n    ";
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X,", data[i]);
    out << buf;
  }
  out << "\n};\n";
}

bool WriteIfChanged(const std::string& path, const std::string& text) {
  {
    std::ifstream old(path, std::ios::binary);
    std::ostringstream cur;
    cur << old.rdbuf();
    if (old && cur.str() == text) return true;
  }
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  return file ? true : Fail("cannot write " + path);
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: kvfwgen <out.cpp> <base.ihx> <kvboot.ihx> [<dir> [<module>=<ihx> ...]]\n";
    return 2;
  }
  // Modules built from C, by name.
  std::vector<std::pair<std::string, std::string>> built;
  for (int i = 5; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto eq = arg.find('=');
    if (eq == std::string::npos) {
      Fail("expected <module>=<file.ihx>, got " + arg);
      return 2;
    }
    built.emplace_back(arg.substr(0, eq), arg.substr(eq + 1));
  }
  TBytes base, boot;
  if (!ReadIntelHex(argv[2], base) || !ReadIntelHex(argv[3], boot)) return 1;
  if (base.size() > BaseFirmwareLimit) {
    Fail("the base firmware is " + std::to_string(base.size()) +
         " bytes; it must end below 0x1000, where the protocol modules start");
    return 1;
  }
  if (!PutHeader(base, KV_HEADER_AT, TImageKind::Base, tmNone, BaseVersion, "base firmware"))
    return 1;
  TBitBytes baseBits;
  if (!built.empty() && !ReadBitBytes(argv[2], baseBits)) return 1;
  TBytes updater = boot, eepromFirmware = boot;
  if (!PutHeader(updater, KV_HEADER_AT, TImageKind::BootUpdater, tmKVBoot, BootUpdaterVersion,
                 "boot firmware") ||
      !PutHeader(eepromFirmware, KV_HEADER_AT, TImageKind::BootEeprom, tmNone, BootEepromVersion,
                 "boot firmware"))
    return 1;
  const TBytes eeprom = BootEepromFormat(eepromFirmware);
  std::printf("kvfwgen: base firmware %zu of %zu bytes, boot firmware %zu bytes, boot EEPROM "
              "image %zu bytes\n",
              base.size(), BaseFirmwareLimit, boot.size(), eeprom.size());

  struct TOut {
    std::string Name;
    TBytes Image;
  };
  std::vector<TModulePlan> plans;
  if (!PlaceholderModules(plans)) return 1;
  std::vector<TOut> images = {{"BaseFirmware", base}};
  std::uint32_t seed = 1;
  for (const auto& plan : plans) {
    const std::string name = ModuleName(plan.Module);
    const auto it = std::find_if(built.begin(), built.end(),
                                 [&](const auto& b) { return b.first == name; });
    TBytes image;
    if (it == built.end())
      image = PlaceholderModule(plan, seed);
    else if (!BuiltModule(plan, it->second, baseBits, seed, image))
      return 1;
    ++seed;
    images.push_back({"Module_" + name, std::move(image)});
  }
  images.push_back({"Module_tmKVBoot", updater});
  images.push_back({"BootEeprom", eeprom});

  if (argc >= 5) {
    // The plain images, for flashing and for looking at.
    const std::string dir = argv[4];
    for (const auto& [name, text] : {std::pair<std::string, const TBytes*>{"base.bin", &base},
                                     {"kvboot.bin", &updater},
                                     {"kvboot_eeprom.bin", &eeprom}})
      if (!WriteIfChanged(dir + "/" + name, std::string(text->begin(), text->end()))) return 1;
  }

  std::ostringstream out;
  out << "// Generated by kvfwgen: enciphered module images. Do not edit.\n"
         "#include \"link/fwimages.h\"\n\nnamespace {\n\n";
  for (auto& [name, image] : images) {
    EncipherInPlace(image.data(), image.size());
    EmitArray(out, name, image);
    out << "\n";
  }
  out << "} // namespace\n\n"
         "TFirmwareImage BaseFirmwareImage() { return {BaseFirmware, sizeof BaseFirmware}; }\n\n"
         "TFirmwareImage BootEepromImage() { return {BootEeprom, sizeof BootEeprom}; }\n\n"
         "TFirmwareImage ModuleImage(TModule module) {\n"
         "  switch (module) {\n";
  for (int m = tmMotorola; m < ModuleCount; ++m) {
    const std::string name = std::string("Module_") + ModuleName(static_cast<TModule>(m));
    out << "  case " << ModuleName(static_cast<TModule>(m)) << ":\n    return {" << name
        << ", sizeof " << name << "};\n";
  }
  out << "  default:\n    return {nullptr, 0};\n  }\n}\n";
  // Written only when the text changed, so that a rebuild of kvfwgen alone
  // does not recompile the arrays.
  return WriteIfChanged(argv[1], out.str()) ? 0 : 1;
}

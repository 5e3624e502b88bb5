#include <gtest/gtest.h>

#include <bitset>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "../../firmware/kvfw.h"
#include "link/cipher.h"
#include "link/fwheader.h"
#include "link/fwimages.h"
#include "sim/virtualmodule.h"

namespace {

using TBytes = std::vector<std::uint8_t>;

TEST(Cipher, RoundTripRestoresEveryInput) {
  std::mt19937 rng(7);
  TBytes noise(5000);
  for (auto& b : noise)
    b = static_cast<std::uint8_t>(rng());
  TBytes ramp(256);
  for (int i = 0; i < 256; ++i)
    ramp[i] = static_cast<std::uint8_t>(i);
  const std::vector<TBytes> inputs = {{}, {0x00}, {0xFF}, TBytes(300, 0), ramp, noise};
  const std::vector<TCipherParams> params = {ImageCipher, {0, 1, 0}, {0xFFFF, 0xFFFF, 0xFFFF}};
  for (const auto& p : params)
    for (const auto& plain : inputs) {
      TBytes data = plain;
      EncipherInPlace(data.data(), data.size(), p);
      TBytes back(data.size());
      Decipher(data.data(), back.data(), data.size(), p);
      EXPECT_EQ(back, plain) << "key " << p.Key << " size " << plain.size();
      DecipherInPlace(data.data(), data.size(), p);
      EXPECT_EQ(data, plain);
    }
}

TEST(Cipher, FirstByteDependsOnlyOnKeyAndFirstInput) {
  TBytes a = {0x5A, 0x00, 0x11};
  TBytes b = {0x5A, 0xFF, 0x99, 0x42};
  EncipherInPlace(a.data(), a.size());
  EncipherInPlace(b.data(), b.size());
  EXPECT_EQ(a[0], b[0]);
  EXPECT_EQ(a[0], 0x5A ^ (ImageCipher.Key >> 8));
  // A key whose high byte is zero passes the first byte unchanged.
  TBytes c = {0x77, 0x01};
  EncipherInPlace(c.data(), c.size(), {0x00FF, 3, 5});
  EXPECT_EQ(c[0], 0x77);
}

TEST(Cipher, StringFormsMatchTheBufferForm) {
  std::string text = "Korvane \x01\xFF text";
  TBytes bytes(text.begin(), text.end());
  EncipherInPlace(bytes.data(), bytes.size());
  const std::string enciphered(bytes.begin(), bytes.end());
  EXPECT_EQ(DecipherString(enciphered), text);
  std::string inPlace = enciphered;
  DecipherStringInPlace(inPlace);
  EXPECT_EQ(inPlace, text);
}

// The command groups an image says it answers: the body starts with them.
std::bitset<256> GroupsOf(const TBytes& image, std::size_t headerAt) {
  std::bitset<256> groups;
  const std::uint8_t* body = image.data() + headerAt + ImageHeaderSize;
  for (int i = 0; i < body[0]; ++i)
    groups.set(body[1 + i]);
  return groups;
}

TEST(Images, BaseFirmwareFitsBelowTheModulesAndIsCurrent) {
  const TFirmwareImage raw = BaseFirmwareImage();
  ASSERT_GT(raw.Size, FirmwareHeaderOffset + ImageHeaderSize);
  EXPECT_LE(raw.Size, BaseFirmwareLimit);
  const TBytes image = DecodeImage(raw);
  EXPECT_NE(std::vector<std::uint8_t>(raw.Data, raw.Data + raw.Size), image)
      << "images are stored enciphered";
  EXPECT_EQ(image[0], 0x02) << "8051 code: the reset vector's LJMP";
  const auto h =
      ReadImageHeader(image.data() + FirmwareHeaderOffset, image.size() - FirmwareHeaderOffset);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->Kind, TImageKind::Base);
  EXPECT_GE(h->Version, 0x10000000u);
  EXPECT_EQ(FirmwareHeaderOffset + ImageHeaderSize + h->BodyLength, image.size());
}

TEST(Images, EveryModuleDecodesToItsOwnValidHeader) {
  std::bitset<256> claimed;
  for (int m = tmMotorola; m < ModuleCount; ++m) {
    const auto module = static_cast<TModule>(m);
    SCOPED_TRACE(ModuleName(module));
    const TBytes image = DecodeImage(ModuleImage(module));
    const std::size_t headerAt = module == tmKVBoot ? FirmwareHeaderOffset : ProtocolModuleOffset;
    ASSERT_GT(image.size(), headerAt + ImageHeaderSize);
    const auto h = ReadImageHeader(image.data() + headerAt, image.size() - headerAt);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->Module, module);
    EXPECT_EQ(h->Kind, module == tmKVBoot ? TImageKind::BootUpdater : TImageKind::Protocol);
    EXPECT_EQ(headerAt + ImageHeaderSize + h->BodyLength, image.size());
    if (module == tmKVBoot) {
      EXPECT_LE(image.size(), BaseFirmwareLimit);
      continue;
    }
    // Each command group belongs to one module only, and none is a base group.
    const auto groups = GroupsOf(image, headerAt);
    EXPECT_TRUE((claimed & groups).none());
    EXPECT_FALSE(groups.test(0x00) || groups.test(0x30) || groups.test(0x40));
    EXPECT_TRUE(groups.any());
    EXPECT_LE(groups.count(), KV_MODULE_MAX_GROUPS);
    claimed |= groups;
    // The modules written in C end below their variables; until a module is,
    // its 8051 entry answers status 2 (MOV DPL,#2; RET).
    if (module == tmEEPROM || module == tmEEPROM_MIS) {
      EXPECT_LE(image.size(), std::size_t{0x3C00});
      continue;
    }
    const TBytes entry(image.begin() + KV_MODULE_ENTRY_AT, image.begin() + KV_MODULE_ENTRY_AT + 4);
    EXPECT_EQ(entry, (TBytes{0x75, 0x82, 0x02, 0x22}));
  }
  EXPECT_EQ(ModuleImage(tmNone).Size, 0u);
  EXPECT_TRUE(DecodeImage(ModuleImage(tmNone)).empty());
}

TEST(Images, BootEepromImageLoadsTheBootFirmware) {
  const TBytes image = DecodeImage(BootEepromImage());
  EXPECT_LE(image.size(), TVirtualModule::BootEepromSize);
  ASSERT_GE(image.size(), 8u);
  EXPECT_EQ(image[0], 0xC2) << "the FX2 loads the firmware from the EEPROM";
  TBytes ram(0x4000, 0);
  ASSERT_TRUE(LoadBootEeprom(image.data(), image.size(), ram.data(), ram.size()));
  const auto h =
      ReadImageHeader(ram.data() + FirmwareHeaderOffset, ram.size() - FirmwareHeaderOffset);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->Kind, TImageKind::BootEeprom);
  EXPECT_GE(h->Version, 0x10000000u);
  // The same boot firmware the boot updater module carries.
  const TBytes updater = DecodeImage(ModuleImage(tmKVBoot));
  const std::size_t body = FirmwareHeaderOffset + ImageHeaderSize;
  EXPECT_TRUE(std::equal(updater.begin() + body, updater.end(), ram.begin() + body));
  // The last record releases the CPU: one byte 0 written to 0xE600.
  EXPECT_EQ(TBytes(image.end() - 5, image.end()), (TBytes{0x80, 0x01, 0xE6, 0x00, 0x00}));
}

TEST(Images, BootEepromRecordsThatDoNotFitAreRefused) {
  TBytes ram(0x100, 0);
  struct TCase {
    const char* Name;
    TBytes Eeprom;
    bool Loads;
  };
  const TCase cases[] = {
      {"blank", TBytes(64, 0xFF), false},
      {"one record and the end",
       {0xC2, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0x10, 0xAB, 0xCD, 0x80, 1, 0xE6, 0, 0},
       true},
      {"record past the RAM",
       {0xC2, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0x01, 0xFF, 0xAB, 0xCD, 0x80, 1, 0xE6, 0, 0},
       false},
      {"record past the EEPROM", {0xC2, 0, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 1}, false},
      {"no end record", {0xC2, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 7}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LoadBootEeprom(c.Eeprom.data(), c.Eeprom.size(), ram.data(), ram.size()), c.Loads)
        << c.Name;
  }
  EXPECT_EQ(ram[0x10], 0xAB);
  EXPECT_EQ(ram[0x11], 0xCD);
}

} // namespace

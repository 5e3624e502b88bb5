// Files from real toolchains through kvprog-cli as a production line runs it:
// sdcc's .ihx known by its content, gaps left as the part holds them, the
// toolchains' device addresses, a whole multi-area file in one run, ranged
// reads that program back, and the safeguards that refuse instead of
// guessing.

#include <gtest/gtest.h>

#include "support/clirun.h"
#include "support/toolchain.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#ifdef KVPROG_CLI
namespace {

TRun Cli(const std::string& args, TCliOutput output = TCliOutput::Both) {
  return RunCli("--virtual -y " + args, output);
}

std::uint16_t WordAt(const std::vector<unsigned char>& bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(bytes.at(offset) | (bytes.at(offset + 1) << 8));
}

using CliFiles = TCliTest;

// sdcc's blink.ihx is Intel HEX by its content: the part gets the decoded
// image, not the text.
TEST_F(CliFiles, SdccIhxProgramsTheDecodedImage) {
  WriteText(Dir / "blink.c", "#include <8051.h>\nvoid main(void) {\n  unsigned int i;\n"
                             "  for (;;) {\n    P1_0 = !P1_0;\n    for (i = 0; i < 1000; ++i) {}\n"
                             "  }\n}\n");
  ASSERT_TRUE(Tool(Dir, "sdcc -mmcs51 blink.c && srec_cat blink.ihx -intel -o blink.img -binary"));
  const TRun program =
      Cli("program -d AT89S52 -i " + P("blink.ihx") + " --target-dump " + P("chip.bin"));
  EXPECT_EQ(program.Code, 0) << program.Out;
  const auto image = ReadFile(P("blink.img"));
  const auto chip = ReadFile(P("chip.bin"));
  ASSERT_GE(chip.size(), image.size());
  EXPECT_EQ(chip[0], 0x02) << "LJMP, not the ':' of the text";
  for (std::size_t i = 0; i < image.size(); ++i)
    if (image[i] != 0) { // srec_cat fills gaps with 0
      EXPECT_EQ(chip[i], image[i]) << i;
    }
  // A .bin that holds records is programmed raw, with a warning; --format hex reads it.
  ASSERT_TRUE(Tool(Dir, "cp blink.ihx blink.bin"));
  const TRun raw =
      Cli("program -d AT89S52 -i " + P("blink.bin") + " --target-dump " + P("raw.bin"));
  EXPECT_NE(raw.Out.find("looks like an Intel HEX file"), std::string::npos) << raw.Out;
  EXPECT_EQ(ReadFile(P("raw.bin")).at(0), ':');
  EXPECT_EQ(Cli("verify -d AT89S52 --format hex -i " + P("blink.bin") + " --target-image " +
                P("chip.bin"))
                .Code,
            0);
}

// The bytes a gpasm file leaves out stay what the part holds: a blank
// 16F628A keeps 3FFFh in every unused word, its EEPROM FFh past the data.
TEST_F(CliFiles, PicFileLeavesUnusedWordsBlank) {
  WriteText(Dir / "p.asm", "        processor 16f628a\n        __config 0x3F10\n        org 0\n"
                           "        bsf 3,5\n        clrf 6\n        goto 0x10\n        org 0x10\n"
                           "loop:   incf 6,f\n        goto loop\n        org 0x2100\n"
                           "        de 0x11, 0x22, 0x33\n        end\n");
  ASSERT_TRUE(Tool(Dir, "gpasm -p 16f628a p.asm -o p.hex"));
  const TRun program =
      Cli("program -d PIC16F628A -i " + P("p.hex") + " --target-dump " + P("chip.bin"));
  EXPECT_EQ(program.Code, 0) << program.Out;
  const auto chip = ReadFile(P("chip.bin"));
  ASSERT_GE(chip.size(), 0x4300u);
  EXPECT_EQ(WordAt(chip, 0x0), 0x1683);
  EXPECT_EQ(WordAt(chip, 0x6), 0x3FFF); // unused words between the code
  EXPECT_EQ(WordAt(chip, 0x20), 0x0A86);
  EXPECT_EQ(WordAt(chip, 0x24), 0x3FFF);
  EXPECT_EQ(WordAt(chip, 0xFFE), 0x3FFF);
  EXPECT_EQ(WordAt(chip, 0x400E) & 0x3FFF, 0x3F10);
  EXPECT_EQ(WordAt(chip, 0x4204), 0x0033);
  EXPECT_EQ(WordAt(chip, 0x4206), 0x00FF);
  EXPECT_EQ(Cli("verify -d PIC16F628A -i " + P("p.hex") + " --target-image " + P("chip.bin")).Code,
            0);
}

// A 12F629 EEPROM image of distinct bytes lands at its own addresses, with
// the default areas (the calibration word not chosen) and with all of them.
TEST_F(CliFiles, Pic12F629EepromBytesLandAtTheirAddresses) {
  std::string source = "        processor 12f629\n        __config 0x21C4\n        org 0\n"
                       "        nop\n        org 0x2100\n";
  for (int i = 0; i < 128; ++i) {
    char line[32];
    std::snprintf(line, sizeof line, "        de 0x%02X\n", (i * 37 + 5) & 0xFF);
    source += line;
  }
  WriteText(Dir / "e.asm", source + "        end\n");
  ASSERT_TRUE(Tool(Dir, "gpasm -p 12f629 e.asm -o e.hex"));
  for (const char* areas : {"", " --areas program,eeprom,id,config,calibration"}) {
    SCOPED_TRACE(areas);
    const TRun program = Cli("program -d PIC12F629" + std::string(areas) + " -i " + P("e.hex") +
                             " --target-dump " + P("chip.bin"));
    EXPECT_EQ(program.Code, 0) << program.Out;
    const auto chip = ReadFile(P("chip.bin"));
    ASSERT_GE(chip.size(), 0x4300u);
    for (int i = 0; i < 128; ++i)
      ASSERT_EQ(WordAt(chip, 0x4200 + 2 * static_cast<std::size_t>(i)), (i * 37 + 5) & 0xFF)
          << "EEPROM address " << i;
    // The factory calibration stays: the file holds no OSCCAL.
    EXPECT_EQ(WordAt(chip, 0x7FE), 0x3448);
    // Read back, the EEPROM is where it was written.
    const TRun read =
        Cli("read -d PIC12F629 --target-image " + P("chip.bin") + " -o " + P("back.bin"));
    EXPECT_EQ(read.Code, 0) << read.Out;
    const auto back = ReadFile(P("back.bin"));
    ASSERT_GE(back.size(), 0x4300u);
    EXPECT_EQ(back[0x4200], 5);
    EXPECT_EQ(back[0x42FE], (127 * 37 + 5) & 0xFF);
  }
}

// A file changes only its own bytes: a short raw file and a .hex with four
// bytes at 10h leave the rest of a 24C02 that holds data as it was, and
// verify compares the file's bytes only.
TEST_F(CliFiles, AFileChangesOnlyItsOwnBytes) {
  WriteRandom("part.bin", 256, 7);
  const auto part = ReadFile(P("part.bin"));
  WriteRandom("half.bin", 128, 8);
  ASSERT_TRUE(Tool(Dir, "srec_cat -generate 0x10 0x14 -repeat-data 0xA1 0xB2 0xC3 0xD4 -o four.hex "
                        "-intel"));
  struct TCase {
    const char* File;
    std::size_t Start, End; // the file's bytes
  };
  for (const TCase& c : {TCase{"half.bin", 0, 0x80}, TCase{"four.hex", 0x10, 0x14}}) {
    SCOPED_TRACE(c.File);
    const TRun program = Cli("program -d 24C02 -i " + P(c.File) + " --target-image " +
                             P("part.bin") + " --target-dump " + P("chip.bin"));
    EXPECT_EQ(program.Code, 0) << program.Out;
    EXPECT_TRUE(program.Has("Verifying: Success  Device: 24C02 Range: 0 - FF")) << program.Out;
    const auto chip = ReadFile(P("chip.bin"));
    ASSERT_EQ(chip.size(), 256u);
    std::vector<unsigned char> want = part;
    if (std::string(c.File) == "half.bin") {
      const auto half = ReadFile(P("half.bin"));
      std::copy(half.begin(), half.end(), want.begin());
    } else {
      const unsigned char four[] = {0xA1, 0xB2, 0xC3, 0xD4};
      std::copy(std::begin(four), std::end(four), want.begin() + 0x10);
    }
    EXPECT_EQ(chip, want);
    const TRun verify = Cli("verify -d 24C02 -i " + P(c.File) + " --target-image " + P("chip.bin"));
    EXPECT_EQ(verify.Code, 0) << verify.Out;
    EXPECT_TRUE(verify.Has("Verifying: Success  Device: 24C02 Range: 0 - FF")) << verify.Out;
  }
}

// The toolchains' device addresses: an HC11 EEPROM S19 at B600h, an AVR
// EEPROM file at 810000h; offset-0 files keep working; a read of the
// HC11 EEPROM comes out at B600h and programs back.
TEST_F(CliFiles, DeviceAddressesAsToolchainsWriteThem) {
  WriteText(Dir / "e9.s", "        .sect .eeprom\n        .byte 0x12, 0x34, 0x56, 0x78\n");
  ASSERT_TRUE(Tool(Dir, "m68hc11-as -o e9.o e9.s && m68hc11-ld -e 0 -o e9.elf "
                        "--section-start=.eeprom=0xb600 e9.o && m68hc11-objcopy -O srec e9.elf "
                        "e9.s19 && srec_cat e9.s19 -offset -0xB600 -o e9at0.s19"));
  for (const char* file : {"e9.s19", "e9at0.s19"}) {
    SCOPED_TRACE(file);
    const TRun program =
        Cli("program -d MC68HC11E9 -i " + P(file) + " --target-dump " + P("hc11.bin"));
    EXPECT_EQ(program.Code, 0) << program.Out;
    const auto chip = ReadFile(P("hc11.bin"));
    ASSERT_GE(chip.size(), 0xB604u);
    EXPECT_EQ(chip[0xB600], 0x12);
    EXPECT_EQ(chip[0xB603], 0x78);
    EXPECT_EQ(chip[0xB604], 0xFF);
  }
  const TRun read = Cli("read -d MC68HC11E9 --range 0:3 --target-image " + P("hc11.bin") + " -o " +
                        P("back.s19"));
  EXPECT_EQ(read.Code, 0) << read.Out;
  const auto saved = ReadFile(P("back.s19"));
  const std::string back(saved.begin(), saved.end());
  EXPECT_NE(back.find("S107B60012345678"), std::string::npos) << back;
  EXPECT_EQ(
      Cli("verify -d MC68HC11E9 -i " + P("back.s19") + " --target-image " + P("hc11.bin")).Code, 0);

  WriteText(Dir / "m16.asm", ".device ATmega16\n.cseg\n.org 0\n        rjmp 0\n.eseg\n"
                             ".org 0x10\n        .db 0xA1, 0xB2, 0xC3, 0xD4\n");
  ASSERT_TRUE(Tool(Dir, "avra m16.asm && srec_cat m16.eep.hex -intel -offset 0x810000 -o "
                        "m16.810.hex -intel"));
  for (const char* file : {"m16.eep.hex", "m16.810.hex"}) {
    SCOPED_TRACE(file);
    const TRun program = Cli("program -d ATmega16 --area eeprom -i " + P(file) +
                             " --target-eeprom-dump " + P("ee.bin"));
    EXPECT_EQ(program.Code, 0) << program.Out;
    const auto ee = ReadFile(P("ee.bin"));
    ASSERT_GE(ee.size(), 0x20u);
    EXPECT_EQ(ee[0x0F], 0xFF);
    EXPECT_EQ(ee[0x10], 0xA1);
    EXPECT_EQ(ee[0x13], 0xD4);
  }
  // The whole image of an ELF file, flash, EEPROM and fuse sections: the
  // flash area takes its own bytes and says where the others go.
  ASSERT_TRUE(Tool(Dir, "srec_cat m16.hex -intel m16.810.hex -intel -generate 0x820000 0x820002 "
                        "-repeat-data 0xE1 0x99 -o m16.all.hex -intel"));
  const TRun flash = Cli("program -d ATmega16 --area flash -i " + P("m16.all.hex") +
                         " --target-dump " + P("flash.bin"));
  EXPECT_EQ(flash.Code, 0) << flash.Out;
  EXPECT_NE(flash.Out.find("810010h-810013h: the EEPROM (--area eeprom); not part of this run"),
            std::string::npos)
      << flash.Out;
  EXPECT_NE(flash.Out.find("820000h-820001h: the fuse bits"), std::string::npos) << flash.Out;
  EXPECT_EQ(ReadFile(P("flash.bin")).at(1), 0xCF); // rjmp 0
}

// An HC908 S19 holding EEPROM, flash and the reset vector programs in one run
// under --area all; a file with data on a register is refused, naming it,
// before the part is touched.
TEST_F(CliFiles, AWholeHc908FileInOneRun) {
  ASSERT_TRUE(Tool(Dir, "srec_cat -generate 0x0800 0x0804 -repeat-data 0x11 0x22 0x33 0x44 "
                        "-generate 0x8000 0x8010 -repeat-data 0xA6 0x55 -generate 0xFFFE 0x10000 "
                        "-repeat-data 0x80 0x00 -o az.s19 && srec_cat az.s19 -generate 0x0040 "
                        "0x0041 -constant 0x01 -o reg.s19"));
  const TRun program =
      Cli("program -d 908az60 --area all -i " + P("az.s19") + " --target-dump " + P("chip.bin"));
  EXPECT_EQ(program.Code, 0) << program.Out;
  EXPECT_EQ(program.Out.find("cannot be programmed"), std::string::npos) << program.Out;
  const auto chip = ReadFile(P("chip.bin"));
  ASSERT_EQ(chip.size(), 0x10000u);
  EXPECT_EQ(chip[0x0800], 0x11);
  EXPECT_EQ(chip[0x0803], 0x44);
  EXPECT_EQ(chip[0x8000], 0xA6);
  EXPECT_EQ(chip[0x800F], 0x55);
  EXPECT_EQ(chip[0xFFFE], 0x80);
  EXPECT_EQ(
      Cli("verify -d 908az60 --area all -i " + P("az.s19") + " --target-image " + P("chip.bin"))
          .Code,
      0);

  EXPECT_EQ(Cli("program -d 908az60 --area all -i " + P("reg.s19"), TCliOutput::Stdout).Out, "");
  const TRun refused = Cli("program -d 908az60 --area all -i " + P("reg.s19"));
  EXPECT_EQ(refused.Code, 2);
  EXPECT_NE(refused.Out.find("holds data at 0040h, which the MC68HC908AZ60 cannot program"),
            std::string::npos)
      << refused.Out;
}

// What read --range writes, program --range takes back byte for byte, in
// every format (a raw file holds the range's bytes only).
TEST_F(CliFiles, ARangedReadProgramsBack) {
  WriteRandom("a.bin", 256, 11);
  WriteRandom("b.bin", 256, 12);
  const auto a = ReadFile(P("a.bin"));
  for (const char* name : {"save.hex", "save.s19", "save.bin"}) {
    SCOPED_TRACE(name);
    const TRun read =
        Cli("read -d 24C02 --range 10:1F --target-image " + P("a.bin") + " -o " + P(name));
    ASSERT_EQ(read.Code, 0) << read.Out;
    const TRun program = Cli("program -d 24C02 --range 10:1F -i " + P(name) + " --target-image " +
                             P("b.bin") + " --target-dump " + P("chip.bin"));
    EXPECT_EQ(program.Code, 0) << program.Out;
    auto want = ReadFile(P("b.bin"));
    std::copy(a.begin() + 0x10, a.begin() + 0x20, want.begin() + 0x10);
    EXPECT_EQ(ReadFile(P("chip.bin")), want);
    const TRun verify =
        Cli("verify -d 24C02 --range 10:1F -i " + P(name) + " --target-image " + P("a.bin"));
    EXPECT_EQ(verify.Code, 0) << verify.Out;
    EXPECT_TRUE(verify.Has("Verifying: Success  Device: 24C02 Range: 10 - 1F")) << verify.Out;
  }
  EXPECT_EQ(ReadFile(P("save.bin")).size(), 16u);
}

// A range the erase does not keep is refused, and so are the safeguards a
// script could switch off by accident.
TEST_F(CliFiles, RefusalsInsteadOfGuesses) {
  WriteRandom("x.bin", 16, 3);
  struct TCase {
    std::string Args;
    const char* Error;
  };
  const TCase cases[] = {
      {"erase -d M25P05 --range 100:1FF", "cannot be limited to a range"},
      {"erase -d ATmega16 --range 0:10", "cannot be limited to a range"},
      {"program -d 24C02 -i " + P("x.bin") + " --expect-crc ''",
       "--expect-crc: the value is empty"},
      {"program -d 24C02 -i " + P("x.bin") + " --format intel", "expected hex, srec or raw"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Args);
    EXPECT_EQ(Cli(c.Args, TCliOutput::Stdout).Out, "") << "the module was not touched";
    const TRun run = Cli(c.Args, TCliOutput::Stderr);
    EXPECT_EQ(run.Code, 2);
    EXPECT_NE(run.Out.find(c.Error), std::string::npos) << run.Out;
  }
}

} // namespace
#endif

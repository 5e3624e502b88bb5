#include <gtest/gtest.h>

#include "support/tempdir.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "editor/binfile.h"
#include "editor/datafile.h"
#include "editor/delphifmt.h"
#include "editor/xhexedit.h"
#include "support/recorderservices.h"
#include "support/toolchain.h"

namespace fs = std::filesystem;

namespace {

using TBytes = std::vector<uint8_t>;

const std::string Fixtures = std::string(KV_TEST_DATA) + "/editor/";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, std::string_view data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

std::string Contents(const TXHexEdit& e) {
  return std::string(reinterpret_cast<const char*>(e.Data()), static_cast<size_t>(e.DataSize()));
}

// A fresh directory per test.
std::string TempDir(const std::string& name) {
  fs::path dir = TestTempPath("datafile_" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir.string() + "/";
}

// A record with a correct checksum: Intel HEX (':') or S-record ('S').
std::string HexRecord(int type, int address, const TBytes& data) {
  int sum = static_cast<int>(data.size()) + (address >> 8) + (address & 0xFF) + type;
  std::string s = Format(":%2.2x%4.4x%2.2x", {static_cast<int>(data.size()), address, type});
  for (uint8_t b : data) {
    s += Format("%2.2x", {b});
    sum += b;
  }
  return s + Format("%2.2x", {(0x100 - (sum & 0xFF)) & 0xFF}) + "\n";
}

std::string SRecord(int type, int addressBytes, uint32_t address, const TBytes& data) {
  int count = addressBytes + static_cast<int>(data.size()) + 1;
  int sum = count;
  std::string s = Format("S%d%2.2x", {type, count});
  for (int i = addressBytes - 1; i >= 0; --i) {
    int b = static_cast<int>((address >> (8 * i)) & 0xFF);
    s += Format("%2.2x", {b});
    sum += b;
  }
  for (uint8_t b : data) {
    s += Format("%2.2x", {b});
    sum += b;
  }
  return s + Format("%2.2x", {~sum & 0xFF}) + "\n";
}

// ---------------------------------------------------------------- files made by the real tools

TEST(DataFiles, ReadWhatObjcopyAndSrecCatWrite) {
  struct {
    const char* File;
    uint32_t Base; // the lowest address in the file
    TDataFormat Format;
  } const cases[] = {
      {"objcopy.hex", 0, dfIntelHex},  {"objcopy_offset.hex", 0xFFC0, dfIntelHex},
      {"objcopy.s37", 0, dfSRecord},   {"objcopy_offset.s28", 0x1FF80, dfSRecord},
      {"srec_cat.hex", 0, dfIntelHex}, {"srec_cat_offset.hex", 0x2FFF0, dfIntelHex},
      {"srec_cat.s19", 0, dfSRecord},  {"srec_cat_offset.mot", 0x123456, dfSRecord},
  };
  const std::string image = ReadFile(Fixtures + "image.bin");
  ASSERT_EQ(image.size(), 600u);
  for (const auto& c : cases) {
    const std::string path = Fixtures + c.File;
    const std::string expected = ReadFile(path + ".bin"); // the tool's own binary output
    ASSERT_EQ(expected, image) << c.File;
    TXHexEdit e;
    TLoadResult r = LoadDataFile(path, e);
    ASSERT_EQ(r.Status, TLoadStatus::Loaded) << c.File << ": " << r.Message;
    EXPECT_EQ(r.Format, c.Format) << c.File;
    ASSERT_EQ(e.DataSize(), static_cast<int32_t>(c.Base + expected.size())) << c.File;
    EXPECT_EQ(Contents(e).substr(c.Base), expected) << c.File;
    // The buffer starts at 0; what the file leaves out is erased.
    EXPECT_EQ(Contents(e).substr(0, c.Base), std::string(c.Base, '\xFF')) << c.File;
    EXPECT_EQ(r.Held, std::vector<TSpan>({{c.Base, c.Base + expected.size()}})) << c.File;
    EXPECT_EQ(e.FileName(), path);
    EXPECT_FALSE(e.Modified());
  }
  for (const char* file : {"objcopy.hex", "objcopy.s37"}) {
    TXHexEdit e;
    ASSERT_EQ(LoadDataFile(Fixtures + file, e).Status, TLoadStatus::Loaded);
    EXPECT_EQ(Contents(e), ReadFile(Fixtures + file + ".objcopy.bin")) << file;
  }
}

// ---------------------------------------------------------------- variants

enum TOutcome { Same, Raw, ConvError, Large, Custom };

struct TVariant {
  const char* Name;
  const char* Fixture;
  std::function<std::string(std::string)> Change;
  TOutcome Outcome;
  std::string Message = {};                      // ConvError: the message
  std::function<void(std::string&)> Expect = {}; // Custom: the image the change implies
};

std::string EveryLine(std::string text, const std::function<std::string(std::string)>& f) {
  std::string out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    out += f(line) + "\n";
  return out;
}

std::string InsertAfterLine(std::string text, int line, const std::string& what) {
  size_t at = 0;
  for (int i = 0; i < line; ++i)
    at = text.find('\n', at) + 1;
  return text.substr(0, at) + what + text.substr(at);
}

TEST(DataFiles, Variants) {
  const std::string image = ReadFile(Fixtures + "image.bin");
  const std::string cap =
      HexRecord(4, 0, {0x10, 0x00}) + HexRecord(0, 0, {1}); // 10000000h: 256 MiB
  const TVariant variants[] = {
      {"lower-case hex", "srec_cat.hex",
       [](std::string t) {
         for (auto& c : t)
           c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
         return t;
       },
       Same},
      {"lower-case S-records", "objcopy.s37",
       [](std::string t) {
         return EveryLine(t, [](std::string l) {
           for (size_t i = 1; i < l.size(); ++i)
             l[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(l[i])));
           return l;
         });
       },
       Same},
      {"CRLF (srec_cat writes LF)", "srec_cat.hex",
       [](std::string t) { return EveryLine(t, [](std::string l) { return l + "\r"; }); }, Same},
      {"LF (objcopy writes CRLF)", "objcopy.s37",
       [](std::string t) {
         std::erase(t, '\r');
         return t;
       },
       Same},
      {"CR only", "srec_cat.s19",
       [](std::string t) {
         for (auto& c : t)
           if (c == '\n') c = '\r';
         return t;
       },
       Same},
      {"UTF-8 BOM", "objcopy.s37", [](std::string t) { return "\xEF\xBB\xBF" + t; }, Same},
      {"empty lines", "srec_cat.hex",
       [](std::string t) { return InsertAfterLine(InsertAfterLine(t, 3, "\n"), 1, "\r\n"); }, Same},
      {"no final line break", "objcopy.hex",
       [](std::string t) { return t.substr(0, t.size() - 1); }, Same},
      {"bad checksum", "objcopy.hex",
       [](std::string t) {
         size_t eol = t.find('\n', t.find('\n') + 1);
         t[eol - 1] = t[eol - 1] == '0' ? '1' : '0';
         return t;
       },
       Raw},
      {"bad S-record checksum", "srec_cat.s19",
       [](std::string t) {
         size_t eol = t.find('\n', t.find('\n') + 1);
         t[eol - 1] = t[eol - 1] == '0' ? '1' : '0';
         return t;
       },
       Raw},
      {"record type above 05", "objcopy.hex", [](std::string t) { return HexRecord(6, 0, {}) + t; },
       Raw},
      {"S4 record", "srec_cat.s19", [](std::string t) { return t + SRecord(4, 2, 0, {}); }, Raw},
      {"S-record type not a digit", "srec_cat.s19",
       [](std::string t) { return t + "SX030000FC\n"; }, Raw},
      {"count shorter than the address", "srec_cat.s19",
       [](std::string t) { return t + "S2030000FC\n"; }, Raw},
      {"first character", "objcopy.hex", [](std::string t) { return t + " :00000001FF\n"; }, Raw},
      {"trailing blank", "objcopy.hex",
       [](std::string t) {
         const size_t eol = t.find_first_of("\r\n");
         return t.substr(0, eol) + " " + t.substr(eol);
       },
       ConvError, "line 1: '$8 ' is not a valid integer value"},
      {"line too short", "objcopy.hex", [](std::string t) { return ":01\n" + t; }, ConvError,
       "line 1: '$' is not a valid integer value (the record is cut short)"},
      {"data field not hex", "srec_cat.s19", [](std::string t) { return "S1050000zz00FA\n" + t; },
       ConvError, "line 1: '$zz' is not a valid integer value"},
      {"S5 and S6 record counts", "objcopy.s37",
       [](std::string t) { return t + SRecord(5, 2, 38, {}) + SRecord(6, 3, 38, {}); }, Same},
      {"data after the end record", "objcopy.hex",
       [](std::string t) { return t + HexRecord(0, 600, {0xAB}); }, Custom, "",
       [](std::string& img) { img += '\xAB'; }},
      {"overlapping records: the later wins", "srec_cat.hex",
       [](std::string t) {
         return t + HexRecord(0, 1, {0xAA, 0xBB});
       },
       Custom, "",
       [](std::string& img) {
         img[1] = '\xAA';
         img[2] = '\xBB';
       }},
      {"S1 after S3 keeps its own address", "objcopy.s37",
       [](std::string t) { return t + SRecord(3, 4, 0x10, {0x5B}) + SRecord(1, 2, 3, {0xCD}); },
       Custom, "", [](std::string& img) { img[3] = '\xCD'; }},
      {"extent over the cap", "objcopy.hex", [cap](std::string t) { return t + cap; }, Large},
  };
  const std::string dir = TempDir("variants");
  for (const auto& v : variants) {
    const std::string original = ReadFile(Fixtures + v.Fixture);
    const std::string text = v.Change(original);
    const std::string path = dir + "variant" + fs::path(v.Fixture).extension().string();
    WriteFile(path, text);
    TXHexEdit e;
    e.NewData("previous", 2);
    std::memcpy(e.Data(), "old", 3);
    TLoadResult r = LoadDataFile(path, e);
    switch (v.Outcome) {
    case Same:
    case Custom: {
      std::string expected = image;
      if (v.Expect) v.Expect(expected);
      ASSERT_EQ(r.Status, TLoadStatus::Loaded) << v.Name << ": " << r.Message;
      EXPECT_NE(r.Format, dfBinary) << v.Name;
      EXPECT_FALSE(r.FellBackToRaw) << v.Name;
      EXPECT_EQ(Contents(e), expected) << v.Name;
      break;
    }
    case Raw:
      ASSERT_EQ(r.Status, TLoadStatus::Loaded) << v.Name;
      EXPECT_EQ(r.Format, dfBinary) << v.Name;
      EXPECT_TRUE(r.FellBackToRaw) << v.Name;
      EXPECT_EQ(r.Message.rfind("line ", 0), 0u) << v.Name << ": " << r.Message;
      EXPECT_GT(r.Line, 0) << v.Name;
      EXPECT_EQ(Contents(e), text) << v.Name << ": the text itself";
      break;
    case ConvError:
    case Large:
      EXPECT_EQ(r.Status, v.Outcome == Large ? TLoadStatus::TooLarge : TLoadStatus::ConversionError)
          << v.Name;
      if (v.Outcome == ConvError) {
        EXPECT_EQ(r.Message, v.Message) << v.Name;
      }
      EXPECT_FALSE(r.Message.empty()) << v.Name;
      EXPECT_EQ(Contents(e), "old") << v.Name << ": nothing of the file is stored";
      EXPECT_EQ(e.FileName(), "previous") << v.Name;
      EXPECT_LE(e.Capacity(), 1 << 20) << v.Name << ": nothing allocated";
      break;
    }
  }
}

// Small files with one fault each: the message names the line (empty lines
// count) and what is wrong. An invalid record falls back to raw binary unless
// the load is strict; a field that is not hex is an error either way.
TEST(DataFiles, FaultsNameTheirLine) {
  const std::string hexOk = HexRecord(0, 0, {1, 2, 3}) + HexRecord(0, 3, {4});
  const std::string srecOk = SRecord(0, 2, 0, {}) + SRecord(1, 2, 0, {1, 2});
  struct {
    const char* Name;
    const char* File;
    std::string Text;
    TLoadStatus Strict; // Invalid: read as raw binary when not strict
    std::string Message;
  } const cases[] = {
      {"HEX bad checksum", "a.hex", hexOk + "\n:0100040005F0\n:00000001FF\n", TLoadStatus::Invalid,
       "line 4: checksum error"},
      {"HEX record without its checksum", "a.hex", hexOk + ":0100040005\n", TLoadStatus::Invalid,
       "line 3: the record is cut short"},
      {"HEX record cut inside its data", "a.hex", hexOk + ":10000000010203\n",
       TLoadStatus::ConversionError,
       "line 3: '$' is not a valid integer value (the record is cut short)"},
      {"HEX non-hex character", "a.hex", ":0300000001G203F7\n" + hexOk,
       TLoadStatus::ConversionError, "line 1: '$G2' is not a valid integer value"},
      {"HEX first character", "a.hex", hexOk + ";00000001FF\n", TLoadStatus::Invalid,
       "line 3: the record does not start with ':'"},
      {"HEX record type", "a.hex", HexRecord(6, 0, {}) + hexOk, TLoadStatus::Invalid,
       "line 1: unknown record type 06"},
      {"S-record bad checksum", "a.s19", srecOk + "S10500020304F0\n", TLoadStatus::Invalid,
       "line 3: checksum error"},
      {"S-record without its checksum", "a.s19", srecOk + "\r\n\r\nS10500020304\r\n",
       TLoadStatus::Invalid, "line 5: the record is cut short"},
      {"S-record cut inside its data", "a.s28", srecOk + "S1050002\n", TLoadStatus::ConversionError,
       "line 3: '$' is not a valid integer value (the record is cut short)"},
      {"S-record non-hex character", "a.mot", srecOk + "S1050002Z30400\n",
       TLoadStatus::ConversionError, "line 3: '$Z3' is not a valid integer value"},
      {"S-record first character", "a.s37", "s" + srecOk, TLoadStatus::Invalid,
       "line 1: the record does not start with 'S'"},
      {"S-record type", "a.s19", srecOk + SRecord(4, 2, 0, {}), TLoadStatus::Invalid,
       "line 3: unknown record type S4"},
      {"S-record count", "a.s19", "S2030000FC\n", TLoadStatus::Invalid,
       "line 1: byte count 03 too small for an S2 record"},
  };
  const std::string dir = TempDir("faults");
  for (const auto& c : cases) {
    const std::string path = dir + c.File;
    WriteFile(path, c.Text);
    for (TLoadMode mode : {TLoadMode::Fallback, TLoadMode::Strict}) {
      const bool strict = mode == TLoadMode::Strict;
      SCOPED_TRACE(std::string(c.Name) + (strict ? ", strict" : ""));
      TXHexEdit e;
      e.NewData("previous", 2);
      std::memcpy(e.Data(), "old", 3);
      const TLoadResult r = LoadDataFile(path, e, mode);
      EXPECT_EQ(r.Message, c.Message);
      EXPECT_EQ(r.Line, std::stoi(c.Message.substr(5)));
      if (c.Strict == TLoadStatus::Invalid && !strict) {
        ASSERT_EQ(r.Status, TLoadStatus::Loaded);
        EXPECT_TRUE(r.FellBackToRaw);
        EXPECT_EQ(r.Format, dfBinary);
        EXPECT_EQ(Contents(e), c.Text);
        EXPECT_EQ(RawFallbackText(path, r), "'" + path + "' is not a valid " +
                                                FormatName(FormatFromExtension(path)) + " file (" +
                                                c.Message + "); it was read as raw binary");
      } else {
        EXPECT_EQ(r.Status, c.Strict);
        EXPECT_FALSE(r.FellBackToRaw);
        EXPECT_EQ(Contents(e), "old") << "a refused file changes nothing";
        EXPECT_EQ(e.FileName(), "previous");
      }
    }
  }
}

TEST(DataFiles, RawModeAndEmptyFiles) {
  const std::string dir = TempDir("modes");
  const std::string hex = HexRecord(0, 0, {0xAB});
  WriteFile(dir + "one.hex", hex);
  TXHexEdit e;
  TLoadResult r = LoadDataFile(dir + "one.hex", e, TLoadMode::Raw);
  ASSERT_EQ(r.Status, TLoadStatus::Loaded);
  EXPECT_EQ(r.Format, dfBinary);
  EXPECT_FALSE(r.FellBackToRaw) << "asked for, not fallen back to";
  EXPECT_EQ(Contents(e), hex);
  for (TLoadMode mode : {TLoadMode::Fallback, TLoadMode::Strict}) {
    r = LoadDataFile(dir + "one.hex", e, mode);
    ASSERT_EQ(r.Status, TLoadStatus::Loaded);
    EXPECT_FALSE(r.Empty);
    EXPECT_EQ(Contents(e), "\xAB");
  }

  struct {
    const char* File;
    std::string Text;
    bool Empty;
  } const cases[] = {
      {"empty.bin", "", true},
      {"empty.hex", "", true},
      {"blank.s19", "\r\n\r\n", true},
      {"eof-only.hex", ":00000001FF\n", true},
      {"header-only.s19", SRecord(0, 2, 0, {0x41}), true},
      {"one-byte.bin", std::string(1, '\0'), false},
  };
  for (const auto& c : cases) {
    WriteFile(dir + c.File, c.Text);
    for (TLoadMode mode : {TLoadMode::Fallback, TLoadMode::Strict}) {
      r = LoadDataFile(dir + c.File, e, mode);
      ASSERT_EQ(r.Status, TLoadStatus::Loaded) << c.File << ": " << r.Message;
      EXPECT_EQ(r.Empty, c.Empty) << c.File;
      EXPECT_EQ(e.DataSize(), c.Empty ? 0 : 1) << c.File;
    }
  }
}

TEST(DataFiles, RecordsWithoutData) {
  struct {
    const char* Name;
    std::string Text;
    bool Hex;
    std::string Expected;
  } const cases[] = {
      {"end record only", ":00000001FF\n", true, ""},
      {"start linear address", ":0400000500000000F7\n", true, ""},
      {"S7 end record", "S70500000000FA\n", false, ""},
      {"linear base 1", ":020000040001F9\n:0100000055AA\n", true,
       std::string(0x10000, '\xFF') + "\x55"},
      {"segment base 1000h", ":020000021000EC\n:0100000055AA\n", true,
       std::string(0x10000, '\xFF') + "\x55"},
      {"the base survives the end record", ":020000040001F9\n:00000001FF\n:0100000055AA\n", true,
       std::string(0x10000, '\xFF') + "\x55"},
  };
  for (const auto& c : cases) {
    TXHexEdit e;
    TLoadResult r = c.Hex ? LoadIntelHex(c.Text, "x", e) : LoadSRecords(c.Text, "x", e);
    ASSERT_EQ(r.Status, TLoadStatus::Loaded) << c.Name << ": " << r.Message;
    EXPECT_EQ(Contents(e), c.Expected) << c.Name;
  }
}

TEST(DataFiles, DataBehindAHighLinearAddressStartAtOffsetZero) {
  TXHexEdit e;
  const std::string text = HexRecord(4, 0, {0x08, 0x00}) + HexRecord(0, 0, {1, 2});
  ASSERT_EQ(LoadIntelHex(text, "x", e).Status, TLoadStatus::Loaded);
  EXPECT_EQ(e.DataSize(), 0x08000002);
  EXPECT_EQ(e.GetByte(0x08000001), 2);
}

TEST(DataFiles, ExtentsBeyond32BitsAreRefused) {
  TXHexEdit e;
  const std::string text = SRecord(3, 4, 0xFFFFFFFF, {1, 2, 3});
  TLoadResult r = LoadSRecords(text, "x", e);
  EXPECT_EQ(r.Status, TLoadStatus::TooLarge);
  EXPECT_EQ(e.DataSize(), 0);
}

TEST(DataFiles, ExtensionChoosesTheReader) {
  struct {
    const char* Path;
    TDataFormat Format;
  } const cases[] = {{"a.hex", dfIntelHex}, {"A.HEX", dfIntelHex},   {"a.s19", dfSRecord},
                     {"a.S28", dfSRecord},  {"a.s37", dfSRecord},    {"dir.hex/a.mot", dfSRecord},
                     {"a.bin", dfBinary},   {"a.hex.bin", dfBinary}, {"noext", dfBinary},
                     {"a.ihx", dfIntelHex}, {"a.eep", dfIntelHex},   {"a.srec", dfSRecord}};
  for (const auto& c : cases)
    EXPECT_EQ(FormatFromExtension(c.Path), c.Format) << c.Path;
}

// sdcc's .ihx, srec_cat's S-records under names no extension rule knows: the
// content chooses the reader; a name that says raw bytes keeps them, with a
// warning naming what the file looks like; a forced format wins.
TEST(DataFiles, ToolchainFilesAreKnownByTheirContent) {
  const std::string dir = TempDir("content");
  WriteText(dir + "blink.c", "#include <8051.h>\nvoid main(void) {\n  for (;;) P1_0 = !P1_0;\n}\n");
  ASSERT_TRUE(Tool(dir, "sdcc -mmcs51 blink.c"));
  ASSERT_TRUE(Tool(dir, "srec_cat blink.ihx -intel -fill 0xFF -over blink.ihx -intel -o blink.img "
                        "-binary && srec_cat blink.ihx -intel -o blink.srec && cp blink.ihx blink "
                        "&& cp blink.srec blinks && cp blink.ihx blink.bin"));
  const std::string image = ReadFile(dir + "blink.img");
  ASSERT_GT(image.size(), 3u);
  struct {
    const char* Name;
    TDataFormat Format;
  } const cases[] = {{"blink.ihx", dfIntelHex},
                     {"blink", dfIntelHex},
                     {"blink.srec", dfSRecord},
                     {"blinks", dfSRecord}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TXHexEdit e;
    const TLoadResult r = LoadDataFile(dir + c.Name, e, TLoadMode::Strict);
    ASSERT_EQ(r.Status, TLoadStatus::Loaded) << r.Message;
    EXPECT_EQ(r.Format, c.Format);
    EXPECT_EQ(r.LooksLike, dfBinary);
    EXPECT_EQ(Contents(e), image);
  }
  TXHexEdit e;
  TLoadResult r = LoadDataFile(dir + "blink.bin", e);
  EXPECT_EQ(r.Format, dfBinary);
  EXPECT_EQ(r.LooksLike, dfIntelHex);
  EXPECT_EQ(Contents(e), ReadFile(dir + "blink.ihx"));
  EXPECT_EQ(LooksLikeText(dir + "blink.bin", r),
            "'" + dir + "blink.bin' looks like an Intel HEX file; it was read as raw binary");
  r = LoadDataFile(dir + "blink.bin", e, TLoadMode::Strict, dfIntelHex);
  EXPECT_EQ(r.Format, dfIntelHex);
  EXPECT_EQ(Contents(e), image);
  r = LoadDataFile(dir + "blink.ihx", e, TLoadMode::Strict, dfBinary);
  EXPECT_EQ(Contents(e), ReadFile(dir + "blink.ihx"));
  // Text that is not a record file stays raw, whatever it starts with.
  for (const char* text : {"Some notes\n", ":not hex\n", "S1 hello\n", ""})
    EXPECT_EQ(FormatFromContent(text), dfBinary) << text;
  EXPECT_EQ(FormatFromContent("\xEF\xBB\xBF\r\n:00000001FF\r\n"), dfIntelHex);
}

// The bytes a record file leaves out are erased memory (FFh), never 00, and
// the load says which addresses the file holds.
TEST(DataFiles, GapsAreErasedAndTheFilesAddressesKnown) {
  const std::string dir = TempDir("gaps");
  WriteText(dir + "p.asm", "        processor 16f628a\n        __config 0x3F10\n        org 0\n"
                           "        clrf 6\n        org 0x10\n        goto 0\n"
                           "        org 0x2100\n        de 0x11, 0x22\n        end\n");
  ASSERT_TRUE(Tool(dir, "gpasm -p 16f628a p.asm -o p.hex"));
  TXHexEdit e;
  const TLoadResult r = LoadDataFile(dir + "p.hex", e, TLoadMode::Strict);
  ASSERT_EQ(r.Status, TLoadStatus::Loaded) << r.Message;
  const std::vector<TSpan> held = {{0, 2}, {0x20, 0x22}, {0x400E, 0x4010}, {0x4200, 0x4204}};
  EXPECT_EQ(r.Held, held);
  EXPECT_EQ(e.DataSize(), 0x4204);
  EXPECT_EQ(e.GetByte(2), 0xFF);
  EXPECT_EQ(e.GetByte(0x1F), 0xFF);
  EXPECT_EQ(e.GetByte(0x4100), 0xFF);
  EXPECT_EQ(e.GetByte(0x4202), 0x22);
  // A raw file holds every byte.
  WriteFile(dir + "r.bin", std::string(5, '\0'));
  EXPECT_EQ(LoadDataFile(dir + "r.bin", e).Held, std::vector<TSpan>({{0, 5}}));

  std::vector<TSpan> spans = {{8, 9}, {0, 2}, {2, 4}, {3, 5}, {7, 7}};
  MergeSpans(spans);
  EXPECT_EQ(spans, std::vector<TSpan>({{0, 5}, {8, 9}}));
}

// A range written from the middle of a buffer keeps its addresses.
TEST(DataFiles, WritersPutTheFirstByteAtItsAddress) {
  const TBytes data = {1, 2, 3, 4};
  struct {
    uint64_t Base;
    bool Hex;
  } const cases[] = {{0x10, true}, {0x1FFFE, true}, {0xB600, false}, {0x810010, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Base);
    const std::string text = c.Hex ? FormatIntelHex(data.data(), data.size(), 16, c.Base)
                                   : FormatSRecords(data.data(), data.size(), "x", 16, c.Base);
    TXHexEdit e;
    const TLoadResult r = c.Hex ? LoadIntelHex(text, "x", e) : LoadSRecords(text, "x", e);
    ASSERT_EQ(r.Status, TLoadStatus::Loaded);
    EXPECT_EQ(r.Held, std::vector<TSpan>({{c.Base, c.Base + 4}}));
    EXPECT_EQ(e.GetByte(static_cast<int32_t>(c.Base) + 3), 4);
  }
  EXPECT_NE(FormatSRecords(data.data(), data.size(), "", 16, 0xB600).find("\nS107B60001020304"),
            std::string::npos);
}

TEST(DataFiles, MissingFileIsAnIoError) {
  TXHexEdit e;
  e.NewData("keep", 0);
  TLoadResult r = LoadDataFile(Fixtures + "no-such-file.hex", e);
  EXPECT_EQ(r.Status, TLoadStatus::IoError);
  EXPECT_FALSE(r.Message.empty());
  EXPECT_EQ(e.FileName(), "keep");
  EXPECT_FALSE(e.LoadFromFile(Fixtures + "no-such-file.bin"));
  EXPECT_FALSE(e.LoadFromFile(Fixtures));
}

TEST(DataFiles, RawBinaryLoadDropsTheRecords) {
  // A HEX file loaded as raw binary (as a dropped file is) shows its text.
  TXHexEdit e;
  ASSERT_TRUE(e.LoadFromFile(Fixtures + "objcopy.hex"));
  EXPECT_EQ(Contents(e), ReadFile(Fixtures + "objcopy.hex"));
  EXPECT_EQ(e.CaretOffset(), 0);
  EXPECT_FALSE(e.Modified());
}

// ---------------------------------------------------------------- writers

TEST(DataFiles, WritersRoundTrip) {
  const size_t sizes[] = {0, 1, 16, 17, 0xFFFF, 0x10000, 0x10001, 0x2345F, 0x1000001};
  TBytes data(0x1000001);
  for (size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
  for (size_t size : sizes) {
    const std::string hex = FormatIntelHex(data.data(), size);
    const std::string srec = FormatSRecords(data.data(), size, "name.s19");
    const std::string expected(reinterpret_cast<const char*>(data.data()), size);
    TXHexEdit e;
    ASSERT_EQ(LoadIntelHex(hex, "x", e).Status, TLoadStatus::Loaded) << size;
    EXPECT_TRUE(Contents(e) == expected) << "Intel HEX, " << size << " bytes";
    ASSERT_EQ(LoadSRecords(srec, "x", e).Status, TLoadStatus::Loaded) << size;
    EXPECT_TRUE(Contents(e) == expected) << "S-records, " << size << " bytes";
    const char* dataType = size <= 0x10000 ? "\nS1" : size <= 0x1000000 ? "\nS2" : "\nS3";
    const char* endType = size <= 0x10000 ? "\nS9" : size <= 0x1000000 ? "\nS8" : "\nS7";
    EXPECT_EQ(srec.rfind("S0", 0), 0u) << size;
    if (size) {
      EXPECT_NE(srec.find(dataType), std::string::npos) << size;
    }
    EXPECT_NE(srec.find(endType), std::string::npos) << size;
    EXPECT_EQ(hex.substr(hex.size() - 13), ":00000001FF\r\n") << size;
    EXPECT_EQ(hex.find(":02000004") != std::string::npos, size > 0x10000) << size;
  }
}

TEST(DataFiles, SrecCatReadsWhatWeWrite) {
  if (std::system("srec_cat --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no srec_cat";
  const std::string dir = TempDir("srec_cat");
  TBytes data(0x18000);
  for (size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<uint8_t>(i * 13 + 5);
  struct {
    const char* File;
    const char* ToolFormat;
  } const cases[] = {{"ours.hex", "-intel"}, {"ours.s28", "-motorola"}};
  for (const auto& c : cases) {
    std::string error;
    ASSERT_TRUE(
        SaveDataFile(dir + c.File, data.data(), data.size(), FormatFromExtension(c.File), error))
        << error;
    const std::string cmd =
        "srec_cat " + dir + c.File + " " + c.ToolFormat + " -o " + dir + c.File + ".bin -binary";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    EXPECT_TRUE(ReadFile(dir + c.File + ".bin") ==
                std::string(reinterpret_cast<const char*>(data.data()), data.size()))
        << c.File;
  }
}

// ---------------------------------------------------------------- saving

struct TSaveFixture : ::testing::Test {
  TRecorderServices Rec;
  TServicesScope Scope{Rec};
  std::string Dir = TempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());

  static void Put(TXHexEdit& e, const std::string& name, std::string_view bytes) {
    e.NewData(name, static_cast<int32_t>(bytes.size()) - 1);
    std::memcpy(e.Data(), bytes.data(), bytes.size());
  }
  size_t FilesIn() const {
    return static_cast<size_t>(
        std::distance(fs::directory_iterator(Dir), fs::directory_iterator()));
  }
};

TEST_F(TSaveFixture, SaveKeepsThePreviousFileAsBackup) {
  WriteFile(Dir + "doc.bin", "first");
  WriteFile(Dir + "doc.bak", "older");
  TXHexEdit e;
  Put(e, Dir + "doc.bin", "second");
  e.SetModified(true);
  ASSERT_TRUE(e.SaveToFile());
  EXPECT_EQ(ReadFile(Dir + "doc.bin"), "second");
  EXPECT_EQ(ReadFile(Dir + "doc.bak"), "first");
  EXPECT_FALSE(e.Modified());
  EXPECT_EQ(FilesIn(), 2u) << "no temporary file left behind";
  e.BackupFile = false;
  Put(e, Dir + "doc.bin", "third");
  ASSERT_TRUE(e.SaveToFile());
  EXPECT_EQ(ReadFile(Dir + "doc.bak"), "first");
  EXPECT_TRUE(Rec.Boxes.empty());
}

TEST_F(TSaveFixture, ADocumentNamedLikeItsBackupIsNotDeleted) {
  WriteFile(Dir + "doc.bak", "old");
  TXHexEdit e;
  Put(e, Dir + "doc.bak", "new");
  ASSERT_TRUE(e.SaveToFile());
  EXPECT_EQ(ReadFile(Dir + "doc.bak"), "new");
  EXPECT_EQ(FilesIn(), 1u);
}

TEST_F(TSaveFixture, AFailedSaveChangesNothing) {
  WriteFile(Dir + "doc.bin", "content");
  WriteFile(Dir + "doc.bak", "backup");
  struct {
    const char* Name;
    std::string FileName;
    std::function<void()> Break;
  } const cases[] = {
      {"folder of the file is gone", Dir + "gone/doc.bin", [] {}},
      {"backup cannot be replaced", Dir + "doc.bin",
       [&] {
         fs::remove(Dir + "doc.bak");
         fs::create_directory(Dir + "doc.bak");
         WriteFile(Dir + "doc.bak/inside", "x");
       }},
  };
  for (const auto& c : cases) {
    c.Break();
    Rec.Reset();
    TXHexEdit e;
    Put(e, c.FileName, "changed");
    e.SetModified(true);
    e.PasteHex("41"); // one step in the history
    EXPECT_FALSE(e.SaveToFile()) << c.Name;
    EXPECT_EQ(Rec.Boxes, (std::vector<std::string>{"Warning|I/O Error"})) << c.Name;
    EXPECT_TRUE(e.Modified()) << c.Name;
    EXPECT_TRUE(e.CanUndo()) << c.Name;
    EXPECT_EQ(e.FileName(), c.FileName) << c.Name;
    EXPECT_EQ(ReadFile(Dir + "doc.bin"), "content") << c.Name;
  }
  EXPECT_EQ(FilesIn(), 2u) << "no temporary file left behind";
}

TEST_F(TSaveFixture, SaveAsAsksBeforeOverwriting) {
  WriteFile(Dir + "other.hex", "keep");
  TXHexEdit e;
  Put(e, Dir + "doc.bin", "raw bytes");
  Rec.Answers = {TAnswer::No, TAnswer::Yes};
  EXPECT_FALSE(e.SaveToFile(Dir + "other.hex"));
  EXPECT_EQ(ReadFile(Dir + "other.hex"), "keep");
  EXPECT_TRUE(e.SaveToFile(Dir + "other.hex"));
  // The extension decides: a .hex file holds Intel HEX records of the bytes.
  EXPECT_EQ(ReadFile(Dir + "other.hex").rfind(":09000000", 0), 0u) << ReadFile(Dir + "other.hex");
  EXPECT_EQ(e.FileName(), Dir + "other.hex");
  EXPECT_FALSE(fs::exists(Dir + "other.bak")) << "Save As makes no backup";
  EXPECT_EQ(Rec.Boxes, (std::vector<std::string>{"Warning|File Exists. Overwrite?",
                                                 "Warning|File Exists. Overwrite?"}));
  TXHexEdit reopened; // read back strictly as records
  ASSERT_EQ(LoadDataFile(Dir + "other.hex", reopened, TLoadMode::Strict).Status,
            TLoadStatus::Loaded);
  EXPECT_EQ(Contents(reopened), "raw bytes");
}

TEST_F(TSaveFixture, QuerySave) {
  struct {
    const char* Name;
    std::string FileName;
    bool Modified;
    std::vector<TAnswer> Answers;
    std::string DialogAnswer;
    bool Result;
    bool Saved;
  } const cases[] = {
      {"unmodified: no question", "doc.bin", false, {}, "", true, false},
      {"No", "doc.bin", true, {TAnswer::No}, "", true, false},
      {"Cancel", "doc.bin", true, {TAnswer::Cancel}, "", false, false},
      {"Yes saves under the name", "doc.bin", true, {TAnswer::Yes}, "", true, true},
      {"Yes, Untitled, a name chosen", "Untitled", true, {TAnswer::Yes}, "doc.bin", true, true},
      {"Yes, Untitled, dialog cancelled keeps the document",
       "Untitled",
       true,
       {TAnswer::Yes},
       "",
       false,
       false},
      {"Yes but the save fails keeps the document",
       "gone/doc.bin",
       true,
       {TAnswer::Yes},
       "",
       false,
       false},
  };
  for (const auto& c : cases) {
    fs::remove(Dir + "doc.bin");
    Rec.Reset();
    Rec.Answers.assign(c.Answers.begin(), c.Answers.end());
    TXHexEdit e;
    Put(e, c.FileName == "Untitled" ? c.FileName : Dir + c.FileName, "data");
    e.SetModified(c.Modified);
    e.OnSaveDialog = [&] { return c.DialogAnswer.empty() ? "" : Dir + c.DialogAnswer; };
    const std::string question = "Warning|Save changes to " + e.FileName() + "?";
    EXPECT_EQ(e.QuerySave(), c.Result) << c.Name;
    EXPECT_EQ(fs::exists(Dir + "doc.bin"), c.Saved) << c.Name;
    if (c.Modified) {
      EXPECT_EQ(Rec.Boxes.at(0), question) << c.Name;
    }
  }
}

} // namespace

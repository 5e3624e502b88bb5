#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/tempdir.h"
#include "support/toolchain.h"

namespace {

namespace fs = std::filesystem;

// The base firmware's and a module's bit variables share the bit byte at
// 0x20; a module whose bits reach the next byte would write the base's
// variables there. kvfwgen reads where the bits are from the linkers' maps:
// the real images pass, a module map with two bit bytes is refused by name.
TEST(Kvfwgen, ModuleBitsStayInTheBaseFirmwaresBitByte) {
  const fs::path dir = TestTempPath("kvfwgen");
  fs::create_directories(dir);
  for (const char* name : {"base", "kvboot", "mismem"})
    for (const char* ext : {".ihx", ".map"})
      fs::copy_file(fs::path(KV_FW_DIR) / (std::string(name) + ext),
                    dir / (std::string(name) + ext), fs::copy_options::overwrite_existing);
  const std::string run =
      std::string("'") + KV_KVFWGEN + "' out.cpp base.ihx kvboot.ihx . tmEEPROM_MIS=mismem.ihx";
  EXPECT_TRUE(Tool(dir, run));

  std::stringstream map;
  map << std::ifstream(dir / "mismem.map").rdbuf();
  std::string text = map.str();
  const std::string bits = "00000001  l_BSEG_BYTES";
  const auto at = text.find(bits);
  ASSERT_NE(at, std::string::npos) << "the module's map names no bit bytes";
  text.replace(at, bits.size(), "00000002  l_BSEG_BYTES");
  WriteText(dir / "mismem.map", text);
  const ::testing::AssertionResult refused = Tool(dir, run);
  EXPECT_FALSE(refused);
  EXPECT_NE(std::string(refused.message())
                .find("tmEEPROM_MIS: its bit variables take internal RAM 0x20-0x21; from 0x21 on "
                      "that is the base firmware's data"),
            std::string::npos)
      << refused.message();
  fs::remove_all(dir);
}

} // namespace

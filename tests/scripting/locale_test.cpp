// Numbers in scripts must not follow the process's C locale: the GUI's toolkit
// sets it from the user's settings, and there the decimal separator may be a
// comma. The fixture builds such a locale with localedef and switches to it.
#include "scriptrun.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace kv::script;

namespace {

class CommaLocale : public ::testing::Test {
protected:
  static fs::path Dir;

  // Built once: localedef takes a while.
  static void SetUpTestSuite() {
    Dir = fs::temp_directory_path() / ("kvscript-locale-" + std::to_string(getpid()));
    fs::create_directories(Dir);
    std::ofstream(Dir / "comma.src") << "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\n"
                                        "grouping 3\nEND LC_NUMERIC\n";
    // -c: the other categories are missing on purpose
    std::string cmd = "localedef -c -i " + (Dir / "comma.src").string() + " -f UTF-8 " +
                      (Dir / "comma.UTF-8").string() + " >/dev/null 2>&1";
    (void)std::system(cmd.c_str());
  }
  static void TearDownTestSuite() { fs::remove_all(Dir); }

  void SetUp() override {
    setenv("LOCPATH", Dir.c_str(), 1);
    if (!std::setlocale(LC_NUMERIC, "comma.UTF-8"))
      GTEST_SKIP() << "cannot build a locale (localedef and the locales package are needed)";
  }

  void TearDown() override {
    std::setlocale(LC_NUMERIC, "C");
    unsetenv("LOCPATH");
  }
};

fs::path CommaLocale::Dir;

TEST_F(CommaLocale, PascalNumbersKeepTheirPoint) {
  ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",");
  auto r = test::RunScript(
      "var x: Double;\nbegin\n  x := 1.5;\n"
      "  WriteLn(FloatToStr(x), ' ', Format('%.2f %.3e %g', [x, x, 0.25]), ' ', x:0:1);\n"
      "  WriteLn(StrToFloat('2.25') * 2:0:2, ' ', StrToFloatDef('2,5', -1):0:0);\n"
      "  WriteLn(x);\nend.");
  ASSERT_TRUE(r.Ran) << r.Error.Text;
  EXPECT_EQ(r.Output, "1.5 1.50 1.50E+000 0.25 1.5\n4.50 -1\n 1.5000000000000000E+000\n");
}

TEST_F(CommaLocale, VariantsReadAndWriteNumbersWithAPoint) {
  auto r = test::RunScript("var s = '2.5';\nWriteLn(s * 2, ' ', 0.1 + 0.2, ' ', 3.25);\n", nullptr,
                           TScriptLanguage::JScript);
  ASSERT_TRUE(r.Ran) << r.Error.Text;
  EXPECT_EQ(r.Output, "5 0.30000000000000004 3.25\n");
}

} // namespace

// Runs each Pascal program of the corpus with our engine and, compiled by
// Free Pascal, natively; the two outputs must be the same.
#include "scriptrun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <tuple>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace kv::script;

namespace {

fs::path CorpusDir() {
  // absolute, so that the tests are found from any working directory
  return fs::path(KV_TEST_DATA).parent_path() / "scripting" / "corpus";
}

std::vector<std::string> CorpusFiles() {
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(CorpusDir()))
    if (e.path().extension() == ".pas") names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The program compiled by Free Pascal, run once for both Pascal dialects.
std::string NativeOutput(const fs::path& src) {
  static std::map<std::string, std::string> done;
  auto it = done.find(src.string());
  if (it != done.end()) return it->second;
  fs::path dir = fs::temp_directory_path() / ("kvscript-fpc-" + std::to_string(getpid()));
  fs::create_directories(dir);
  // A private copy, so that a program name never clashes with a unit name.
  fs::path copy = dir / ("corpus_" + src.filename().string());
  fs::copy_file(src, copy, fs::copy_options::overwrite_existing);
  fs::path exe = dir / copy.stem();
  int status = 0;
  std::string log = test::Capture("fpc -Mobjfpc -Sh -O1 -FU" + dir.string() + " -o" + exe.string() +
                                      " " + copy.string() + " 2>&1",
                                  status);
  EXPECT_EQ(status, 0) << log;
  std::string native = status == 0 ? test::Capture(exe.string(), status) : "(fpc failed)\n" + log;
  fs::remove_all(dir);
  EXPECT_EQ(status, 0);
  return done[src.string()] = native;
}

// Pascal through the Pascal Script engine's front end, and the same programs
// as PascalScript through the second engine's.
class FpcDiff : public ::testing::TestWithParam<std::tuple<TScriptLanguage, std::string>> {};

TEST_P(FpcDiff, SameOutputAsFreePascal) {
  auto [language, name] = GetParam();
  fs::path src = CorpusDir() / name;
  auto ours = test::RunScript(test::ReadFile(src.string()), nullptr, language);
  for (auto& m : ours.Messages)
    if (m.Kind == TCompilerMessage::TKind::Error)
      ADD_FAILURE() << "compile error " << m.Line << ":" << m.Col << " " << m.Text;
  ASSERT_TRUE(ours.Compiled);
  ASSERT_TRUE(ours.Ran) << ours.Error.Text << " at line " << ours.Error.Line;

  if (!test::HaveCommand("fpc"))
    GTEST_SKIP() << "fpc (Debian package fp-compiler) is not installed";
  EXPECT_EQ(ours.Output, NativeOutput(src));
}

INSTANTIATE_TEST_SUITE_P(Corpus, FpcDiff,
                         ::testing::Combine(::testing::Values(TScriptLanguage::Pascal,
                                                              TScriptLanguage::PascalScript),
                                            ::testing::ValuesIn(CorpusFiles())),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param) == TScriptLanguage::Pascal
                                                  ? "Pascal_"
                                                  : "PascalScript_") +
                                  fs::path(std::get<1>(info.param)).stem().string();
                         });

} // namespace

// The JScript, C++Script and BasicScript front ends: each corpus program run
// by our engine and by a real implementation (Node.js, g++) or against the
// output written for it by hand.
#include "scriptrun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace kv::script;

namespace {

fs::path CorpusDir(const char* sub) {
  // absolute, so that the tests are found from any working directory
  return fs::path(KV_TEST_DATA).parent_path() / "scripting" / "corpus" / sub;
}

std::vector<std::string> CorpusFiles(const char* sub, const char* ext) {
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(CorpusDir(sub)))
    if (e.path().extension() == ext) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string StemName(const ::testing::TestParamInfo<std::string>& info) {
  return fs::path(info.param).stem().string();
}

std::string OursOrFail(const fs::path& src, TScriptLanguage language) {
  auto ours = test::RunScript(test::ReadFile(src.string()), nullptr, language);
  for (auto& m : ours.Messages)
    if (m.Kind == TCompilerMessage::TKind::Error)
      ADD_FAILURE() << "compile error " << m.Line << ":" << m.Col << " " << m.Text;
  EXPECT_TRUE(ours.Ran) << ours.Error.Text << " at line " << ours.Error.Line;
  return ours.Output;
}

struct TTempDir {
  fs::path Path;
  explicit TTempDir(const std::string& tag)
      : Path(fs::temp_directory_path() / ("kvscript-" + tag + "-" + std::to_string(getpid()))) {
    fs::create_directories(Path);
  }
  ~TTempDir() { fs::remove_all(Path); }
};

// --- JScript against Node.js: the wrapper supplies the output routine ---

class NodeDiff : public ::testing::TestWithParam<std::string> {};

TEST_P(NodeDiff, SameOutputAsNode) {
  fs::path src = CorpusDir("js") / GetParam();
  std::string ours = OursOrFail(src, TScriptLanguage::JScript);
  if (!test::HaveCommand("node")) GTEST_SKIP() << "node (Debian package nodejs) is not installed";
  TTempDir dir("node");
  fs::path wrapped = dir.Path / "prog.js";
  std::ofstream(wrapped) << "function WriteLn(...a) { process.stdout.write(a.map(String).join('') "
                            "+ '\\n'); }\n"
                            "Object.defineProperty(Error.prototype, 'Message', "
                            "{ get() { return this.message; } });\n"
                         << test::ReadFile(src.string());
  int status = 0;
  std::string native = test::Capture("node " + wrapped.string() + " 2>&1", status);
  EXPECT_EQ(status, 0) << native;
  EXPECT_EQ(ours, native);
}

INSTANTIATE_TEST_SUITE_P(Corpus, NodeDiff, ::testing::ValuesIn(CorpusFiles("js", ".js")), StemName);

// --- C++Script against g++: the wrapper supplies main() and WriteLn ---

const char* const kCppWrapper = R"(#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
using std::string;
static string KvText(const string& s) { return s; }
static string KvText(const char* s) { return s; }
static string KvText(char c) { return string(1, c); }
static string KvText(bool b) { return b ? "true" : "false"; }
static string KvText(long long v) { return std::to_string(v); }
static string KvText(long v) { return std::to_string(v); }
static string KvText(int v) { return std::to_string(v); }
static string KvText(unsigned long long v) { return std::to_string(v); }
static string KvText(unsigned long v) { return std::to_string(v); }
static string KvText(unsigned v) { return std::to_string(v); }
// numbers as the script engine writes them (as ECMAScript does): the shortest
// digits that read back, plain from 1e-6 to 1e21, with an exponent outside
static string KvText(double d) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d < 0 ? "-Infinity" : "Infinity";
  if (d == 0) return "0";
  string sign = d < 0 ? "-" : "";
  char buf[40];
  for (int p = 1; p <= 17; ++p) {
    snprintf(buf, sizeof buf, "%.*e", p - 1, std::fabs(d));
    if (strtod(buf, nullptr) == std::fabs(d)) break;
  }
  string m = buf, digits;
  size_t e = m.find('e');
  for (size_t k = 0; k < e; ++k)
    if (m[k] != '.') digits += m[k];
  int k = static_cast<int>(digits.size()), n = atoi(m.c_str() + e + 1) + 1;
  if (k <= n && n <= 21) return sign + digits + string(n - k, '0');
  if (0 < n && n <= 21) return sign + digits.substr(0, n) + "." + digits.substr(n);
  if (-6 < n && n <= 0) return sign + "0." + string(-n, '0') + digits;
  string r = digits.substr(0, 1);
  if (k > 1) r += "." + digits.substr(1);
  return sign + r + "e" + (n - 1 >= 0 ? "+" : "-") + std::to_string(std::abs(n - 1));
}
template <class... A> void WriteLn(A... a) {
  string s;
  ((s += KvText(a)), ...);
  s += "\n";
  fputs(s.c_str(), stdout);
}
static string IntToStr(long long v) { return std::to_string(v); }
static int Length(const string& s) { return static_cast<int>(s.size()); }
)";

class GxxDiff : public ::testing::TestWithParam<std::string> {};

TEST_P(GxxDiff, SameOutputAsGxx) {
  fs::path src = CorpusDir("cpp") / GetParam();
  std::string ours = OursOrFail(src, TScriptLanguage::CppScript);
  if (!test::HaveCommand("g++")) GTEST_SKIP() << "g++ is not installed";
  std::string text = test::ReadFile(src.string());
  size_t main = text.rfind("\n{\n"); // the final block is the main program
  ASSERT_NE(main, std::string::npos);
  text.insert(main + 1, "int main()");
  TTempDir dir("gxx");
  fs::path wrapped = dir.Path / "prog.cpp";
  fs::path exe = dir.Path / "prog";
  std::ofstream(wrapped) << kCppWrapper << text;
  int status = 0;
  std::string log = test::Capture(
      "g++ -std=c++20 -w -o " + exe.string() + " " + wrapped.string() + " 2>&1", status);
  ASSERT_EQ(status, 0) << log;
  std::string native = test::Capture(exe.string(), status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ours, native);
}

INSTANTIATE_TEST_SUITE_P(Corpus, GxxDiff, ::testing::ValuesIn(CorpusFiles("cpp", ".cpp")),
                         StemName);

// --- BasicScript against the outputs written beside the programs ---

class BasicExpected : public ::testing::TestWithParam<std::string> {};

TEST_P(BasicExpected, WritesTheExpectedOutput) {
  fs::path src = CorpusDir("vb") / GetParam();
  std::string expected = test::ReadFile(src.string() + ".out");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(OursOrFail(src, TScriptLanguage::BasicScript), expected);
}

INSTANTIATE_TEST_SUITE_P(Corpus, BasicExpected, ::testing::ValuesIn(CorpusFiles("vb", ".vb")),
                         StemName);

} // namespace

// kvprog-helppdf, the build's Markdown-to-PDF step: a manual it cannot read
// leaves the PDF as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/clirun.h"

namespace {

std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int RunTool(const std::string& args, std::string* err = nullptr) {
  FILE* p = popen((std::string(KV_HELPPDF) + " " + args + " 2>&1 >/dev/null").c_str(), "r");
  if (!p) return -1;
  std::string out;
  char buf[256];
  while (std::fgets(buf, sizeof buf, p))
    out += buf;
  const int status = pclose(p);
  if (err) *err = out;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class HelpPdf : public TCliTest {};

TEST_F(HelpPdf, BadInputLeavesThePdfAsItWas) {
  std::ofstream(P("empty.md")) << "  \n";
  std::ofstream(P("old.pdf")) << "old";
  struct {
    std::string Args;
    int Code;
    const char* Says;
  } cases[] = {
      {P("missing.md") + " " + P("old.pdf"), 1, "cannot read"},
      {P("empty.md") + " " + P("old.pdf"), 1, "is empty"},
      {P("empty.md"), 2, "usage"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Args);
    std::string err;
    EXPECT_EQ(RunTool(c.Args, &err), c.Code);
    EXPECT_NE(err.find(c.Says), std::string::npos) << err;
    EXPECT_EQ(Slurp(P("old.pdf")), "old");
  }
}

} // namespace

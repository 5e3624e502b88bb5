// The manual page and bash completion the build made from kvprog-cli's own
// definitions, checked against what `kvprog-cli --help` says.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/clirun.h"

namespace {

std::string Slurp(const char* path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The shell's output and exit status of a command line.
TRun Shell(const std::string& command) {
  return RunShell(command + " 2>&1 </dev/null");
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// The commands --help lists under "Subcommands:".
std::vector<std::string> HelpCommands() {
  std::vector<std::string> commands;
  bool in = false;
  for (const auto& line : Lines(RunCli("--help").Out)) {
    if (line == "Subcommands:") {
      in = true;
    } else if (in && line.rfind("  ", 0) == 0 && line.size() > 2 && line[2] != ' ') {
      commands.push_back(line.substr(2, line.find(' ', 2) - 2));
    }
  }
  return commands;
}

// The option names (-d, --device, ...) `COMMAND --help` lists.
std::vector<std::string> HelpOptions(const std::string& command) {
  std::vector<std::string> names;
  for (const auto& line : Lines(RunCli(command + " --help").Out)) {
    if (line.rfind("  -", 0) != 0) continue;
    std::istringstream first(line.substr(2, line.find(' ', 2) - 2));
    // A flag with a value shows its default after the name: "--virtual{1}".
    for (std::string name; std::getline(first, name, ',');)
      names.push_back(name.substr(0, name.find('{')));
  }
  return names;
}

std::string Roff(std::string text) {
  std::string out;
  for (char c : text)
    out += c == '-' ? std::string("\\-") : std::string(1, c);
  return out;
}

// The words bash completion offers for a command line being typed.
std::string Complete(const std::string& words, const std::string& program = "kvprog-cli") {
  const auto script = std::filesystem::temp_directory_path() /
                      ("kv_complete_" + std::to_string(::getpid()) + ".sh");
  std::ofstream(script) << "source '" KV_CLI_COMPLETION "'\n"
                        << "COMP_WORDS=(" << program << " " << words << ")\n"
                        << "COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
                        << "_kvprog_cli\n"
                        << "printf '%s\\n' \"${COMPREPLY[@]}\"\n";
  const std::string offered = Shell("bash '" + script.string() + "'").Out;
  std::filesystem::remove(script);
  return offered;
}

TEST(CliDocs, ManualPageHasEveryCommandWithEveryOption) {
  const std::string man = Slurp(KV_CLI_MAN);
  ASSERT_FALSE(man.empty()) << KV_CLI_MAN;
  const auto commands = HelpCommands();
  ASSERT_GE(commands.size(), 20u);
  for (const auto& command : commands) {
    SCOPED_TRACE(command);
    const auto at = man.find("\n.SS " + Roff(command));
    ASSERT_NE(at, std::string::npos);
    const auto end = man.find("\n.S", at + 1);
    const std::string section = man.substr(at, end - at);
    for (const auto& option : HelpOptions(command))
      EXPECT_NE(section.find("\\fB" + Roff(option) + "\\fR"), std::string::npos) << option;
  }
  for (const auto& option : HelpOptions(""))
    EXPECT_NE(man.find("\\fB" + Roff(option) + "\\fR"), std::string::npos) << option;
  // What a script around the program needs besides the options.
  for (const char* section : {".SH EXIT STATUS\n", ".SH FILES\n", ".SH EXAMPLES\n"})
    EXPECT_NE(man.find(section), std::string::npos) << section;
  EXPECT_NE(man.find(".TP\n130\n"), std::string::npos);
}

TEST(CliDocs, ManualPageFormatsWithoutWarnings) {
  if (Shell("command -v groff").Code != 0) GTEST_SKIP() << "groff is not installed";
  const TRun run = Shell("groff -man -ww -z '" KV_CLI_MAN "'");
  EXPECT_EQ(run.Code, 0);
  EXPECT_EQ(run.Out, "");
}

TEST(CliDocs, BashCompletionOffersCommandsOptionsAndFiles) {
  ASSERT_EQ(Shell("bash -n '" KV_CLI_COMPLETION "'").Code, 0);
  struct {
    const char* Typed;
    std::vector<std::string> Offered;
  } cases[] = {
      {"re", {"read"}},
      {"--virtual -y pro", {"program"}},
      {"--vi", {"--virtual"}},
      {"read --ra", {"--range"}},
      {"program --no", {"--no-verify"}},
      {"--virtual scope --tr", {"--trigger"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed);
    std::string expected;
    for (const auto& word : c.Offered)
      expected += word + "\n";
    EXPECT_EQ(Complete(c.Typed), expected);
  }
  // Every option of a command is offered after it.
  const std::string offered = Complete("read -");
  for (const auto& option : HelpOptions("read"))
    EXPECT_NE(offered.find(option + "\n"), std::string::npos) << option;
  // The value of an option gets no words, so bash falls back to file names.
  EXPECT_EQ(Complete("read -o ''"), "\n");
}

TEST(CliDocs, CompletionOffersTheProgramsOwnWords) {
  // The completion asks the program itself; it is found as the first word.
  const auto complete = [](const std::string& words) { return Complete(words, KVPROG_CLI); };
  const auto offers = [&](const std::string& typed, const std::string& word) {
    const std::string offered = "\n" + complete(typed);
    return offered.find("\n" + word + "\n") != std::string::npos;
  };
  EXPECT_TRUE(offers("read -d 24C0", "24C02"));
  EXPECT_TRUE(offers("read -d M25P0", "M25P05 - 3.3V"));
  EXPECT_TRUE(offers("scope --rate ''", "500us"));
  EXPECT_TRUE(offers("program --serial-format u", "u32le"));
  EXPECT_TRUE(offers("config -d MC68HC11E9 pr", "program"));
  EXPECT_TRUE(offers("read -d MC68HC11E9 --area ''", "eeprom"));
  EXPECT_TRUE(offers("read -d AT90S8515 --area ''", "flash"));
  EXPECT_FALSE(offers("read -d 24C02 --area ''", "eeprom"));
}

TEST(CliDocs, CompletionForZshAndForAnotherShell) {
  const TRun zsh = RunCli("--completion zsh");
  EXPECT_EQ(zsh.Code, 0);
  EXPECT_EQ(zsh.Out.rfind("#compdef kvprog-cli\n", 0), 0u);
  EXPECT_NE(zsh.Out.find("complete -o default -F _kvprog_cli kvprog-cli"), std::string::npos);
  const TRun run = RunCli("--completion fish", TCliOutput::Stderr);
  EXPECT_EQ(run.Code, 2);
  EXPECT_NE(run.Out.find("bash and zsh"), std::string::npos);
}

} // namespace

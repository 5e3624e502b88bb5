// kvprog-cli: the programmer without windows, for scripts and production lines.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "clicontext.h"
#include "clidoc.h"
#include "shell/appversion.h"
#include "shell/settingsvalues.h"

namespace {

std::string VersionText() {
  return "kvprog-cli " + std::to_string(ProgramVersion[0]) + "." +
         std::to_string(ProgramVersion[1]) + "." + std::to_string(ProgramVersion[2]) + " (build " +
         std::to_string(ProgramVersion[3]) + ")";
}

// Help and version go to stdout as asked; a parse error is one prefixed line on
// stderr, in the form of the command line's own errors.
int ParseFailure(CLI::App& app, const CLI::ParseError& e) {
  if (e.get_exit_code() == 0) return app.exit(e);
  std::string text = e.what();
  if (dynamic_cast<const CLI::ExtrasError*>(&e)) {
    // The parser lists the words last first; give them in the order typed.
    const auto colon = text.find(": ");
    if (colon != std::string::npos) {
      std::istringstream words(text.substr(colon + 2));
      std::vector<std::string> list{std::istream_iterator<std::string>(words), {}};
      text.erase(colon + 2);
      for (auto it = list.rbegin(); it != list.rend(); ++it)
        text += (it == list.rbegin() ? "" : " ") + *it;
    }
  }
  std::fprintf(stderr, "kvprog-cli: %s (see kvprog-cli --help)\n", text.c_str());
  return ExitUsage;
}

} // namespace

int main(int argc, char** argv) {
  // Options name folders relative to the program (its example device scripts).
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) ProgramFolder() = self.parent_path().string();
  TCliContext ctx;
  CLI::App app{"Korvane Device Programmer, command line.\n"
               "After program the part holds the file's bytes where the file has data and what\n"
               "it held before everywhere else; verify compares the file's bytes.\n"
               "Exit status: 0 success, 1 the device or module reported a failure,\n"
               "2 usage or input error, 3 no module found.",
               "kvprog-cli"};
  app.require_subcommand(1);
  // Global options are taken before or after the command alike.
  app.fallthrough();
  app.set_version_flag("--version", VersionText(), "print the program's version and exit");
  app.add_flag("--virtual{1}", ctx.Virtual,
               "use the virtual programmer module instead of USB; --virtual=N plugs N of them, "
               "with serial numbers 0123ABCD, 0123ABCE, ...")
      ->check(CLI::Range(1, 64))
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  CLI::Option* moduleName =
      app.add_option("--module", ctx.ModuleName,
                     "use this module only (EZUSB-0, EZUSB-1, ...: see kvprog-cli modules)")
          ->type_name("NAME");
  app.add_option("--serial", ctx.ModuleSerial,
                 "use the module with this serial number only (8 hexadecimal digits)")
      ->type_name("XXXXXXXX")
      ->excludes(moduleName);
  app.add_flag("-y,--yes", ctx.Yes, "answer every confirmation with Yes");
  app.add_flag("-q,--quiet", ctx.Quiet, "no progress bar");
  app.add_option("--target-image", ctx.TargetImage,
                 "virtual module only: initial contents of the virtual target part (raw binary)")
      ->type_name("FILE");
  app.add_option("--target-dump", ctx.TargetDump,
                 "virtual module only: write the virtual target part's contents after the command")
      ->type_name("FILE");
  app.add_option("--target-eeprom", ctx.TargetEeprom,
                 "virtual module only: initial contents of the part's separate EEPROM (raw binary)")
      ->type_name("FILE");
  app.add_option("--target-eeprom-dump", ctx.TargetEepromDump,
                 "virtual module only: write the part's separate EEPROM after the command")
      ->type_name("FILE");
  app.add_option("--fault", ctx.Faults,
                 "virtual module only: inject a fault (repeatable); " + FaultGrammarHelp())
      ->type_name("FAULT");
  app.add_option("--target-osc", ctx.TargetOscKHz,
                 "virtual module only: the virtual part's oscillator in kHz (default: the "
                 "device's, else 4000)")
      ->type_name("KHZ")
      ->check(CLI::Range(1, 100000));
  app.add_option("--jumper", ctx.Jumper,
                 "virtual module only: the target-supply jumper, J1=closed (5 V, the default) or "
                 "J1=open (3.3 V)")
      ->type_name("J1=open|closed")
      ->check(CLI::IsMember({"J1=open", "J1=closed"}));
  app.add_flag("--realtime", ctx.RealTime,
               "virtual module only: a device operation takes as long as the real part would "
               "take (the bar and the time it shows move as on a real module)");
  app.add_option("--signal", ctx.Signal,
                 "virtual module only: what the scope input sees, e.g. square:1kHz,5V,0V")
      ->type_name("SIGNAL");

  app.add_option_function<std::string>("--devscripts", SetCliDevScriptFolder,
                                       "import the device scripts of this folder first (default: "
                                       "the GUI's device-script folder option; \"\" imports none)");
  app.add_option("--devscript-time-limit", CliDevScriptTimeLimit(),
                 "seconds a device script may run while it is imported; one that runs longer is "
                 "stopped and named, the others still import (default 5; 0: no limit)")
      ->type_name("SECONDS")
      ->check(CLI::Range(0.0, 3600.0));
  AddModuleCommands(app, ctx);
  AddDeviceCommands(app, ctx);
  AddDeviceOpCommands(app, ctx);
  AddFileCommands(app, ctx);
  AddScriptCommands(app, ctx);
  AddToolCommands(app, ctx);
  AddMcuCommands(app, ctx);
  AddLogCommands(app, ctx);
  AddJobCommands(app, ctx);
  if (int rc = 0; WriteCliDoc(app, argc, argv, rc)) return rc;

  try {
    app.parse(argc, argv);
  } catch (const CLI::RequiredError& e) {
    // A word that is no command: name it rather than ask for "a subcommand".
    if (app.get_subcommands().empty() && !app.remaining().empty()) {
      std::fprintf(stderr, "kvprog-cli: unknown command '%s' (see kvprog-cli --help)\n",
                   app.remaining().front().c_str());
      return ExitUsage;
    }
    return ParseFailure(app, e);
  } catch (const CLI::ParseError& e) {
    return ParseFailure(app, e);
  }
  return ctx.ExitCode;
}

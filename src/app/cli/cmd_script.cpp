// kvprog-cli run: a script without windows; its output on stdout, the host's
// lines on stderr, so that the output can be compared with another program's.
// The program's script functions are there; with --page the script works on
// a programmer page with that device attached, its result lines on stdout.
#include <CLI/CLI.hpp>

#include "clicontext.h"
#include "clipaths.h"
#include "clisession.h"
#include "devices/connection.h"
#include "devices/devlist.h"
#include "devices/taskexec.h"
#include "editor/datafile.h"
#include "editor/xhexedit.h"
#include "families/framedpage.h"
#include "link/usbinterface.h"
#include "scripting/engine/frontend.h"
#include "scripting/engine/headlessrun.h"
#include "scripting/fastscript.h"
#include "scripting/passcript.h"
#include "scripting/scriptapi.h"
#include "devices/socketpart.h"

#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

namespace {

struct TRunOptions {
  std::string Path, Language, Device, File;
};

// The language a script runs in: the one named, else its "#language" line,
// else its extension as a script page reads it (".pas" is PascalScript on the
// four-dialect host; ".ksc", ".kds" and anything else the Pascal Script
// engine). Empty when the name or the file is at fault: the run reports it.
std::string RunLanguage(const TRunOptions& o) {
  if (!o.Language.empty()) return o.Language;
  std::ifstream in(o.Path, std::ios::binary);
  std::ostringstream text;
  if (!in || !(text << in.rdbuf())) return {};
  std::string source = text.str();
  kv::script::TScriptLanguage language;
  try {
    if (kv::script::TakeLanguageLine(source, language)) return kv::script::LanguageName(language);
  } catch (const kv::script::TSourceError&) {
    return {};
  }
  const int code = kv::script::LanguageOfFileName(o.Path);
  if (code >= 1 && code <= 4)
    return kv::script::LanguageName(static_cast<kv::script::TScriptLanguage>(code));
  return "pascal";
}

int RunScript(TCliContext& ctx, const TRunOptions& o) {
  if (std::string why;
      !CheckInputPath("", o.Path, why) || (!o.File.empty() && !CheckInputPath("-i", o.File, why)))
    return CliFail(why);
  TCliSession session(ctx);
  if (!session.Ready()) return ctx.ExitCode;
  TDeviceList& list = CliDeviceList();
  const std::string language = RunLanguage(o);
  kv::script::TScriptLanguage code = kv::script::TScriptLanguage::Pascal;
  kv::script::LanguageFromName(language, code);
  const bool fast = code != kv::script::TScriptLanguage::Pascal;
  if (fast)
    kv::script::FastScript().SetSyntaxName(kv::script::SyntaxNameOf(static_cast<int>(code)));
  kv::script::TScriptHost& host =
      fast ? static_cast<kv::script::TScriptHost&>(kv::script::FastScript())
           : static_cast<kv::script::TScriptHost&>(kv::script::PasScript());
  TXHexEdit buffer;
  TFramedPage page;
  page.XHexEdit1 = &buffer;
  TDevice* device = nullptr;
  struct TDetach {
    TDevice*& D;
    TFramedPage& P;
    ~TDetach() {
      if (D) D->DetachPage(&P);
    }
  } detach{device, page};
  if (!o.Device.empty()) {
    device = list.FindByID(o.Device);
    for (int i = 0; !device && i < list.Count(); ++i)
      if (list[i]->Name == o.Device) device = list[i];
    if (!device) {
      std::cerr << "kvprog-cli: no device named '" << o.Device << "' (see: kvprog-cli devices)\n";
      return ExitUsage;
    }
    if (!o.File.empty()) {
      const TLoadResult r = LoadDataFile(o.File, buffer, TLoadMode::Strict);
      if (r.Status != TLoadStatus::Loaded) {
        std::cerr << "kvprog-cli: " << o.File << ": " << r.Message << "\n";
        return ExitUsage;
      }
    }
    // As the device commands: the module chosen with --module or --serial, checked.
    int exitCode = ExitFailure;
    if (!session.OpenModule(exitCode)) return exitCode;
    std::string error;
    if (!session.InsertTarget(SocketPartOf(*device), error)) {
      std::cerr << "kvprog-cli: " << error << "\n";
      return ExitUsage;
    }
    const int size = buffer.DataSize();
    std::vector<std::uint8_t> bytes(buffer.Data(), buffer.Data() + size);
    // The page is the active one before the device is chosen, as in the GUI:
    // a device script's OnSelectDevice handler may use it.
    session.Console().ActivePage = &page;
    page.AttachDevice(device);
    // Choosing the device lays the buffer out; the file's bytes go on top.
    if (buffer.DataSize() < size) buffer.SetLastIndex(size - 1);
    std::copy(bytes.begin(), bytes.end(), buffer.Data());
  } else if (!o.File.empty()) {
    std::cerr << "kvprog-cli: -i needs --page DEVICE\n";
    return ExitUsage;
  }
  host.ScriptFileName = o.Path;
  kv::script::TScriptApi& api = kv::script::ScriptApi();
  api.FailedDeviceOperations = 0;
  kv::script::THeadlessHost run{&host.Engine(), [&host] { return host.ExecuteWithApi(); }};
  const int rc = kv::script::RunScriptFile(o.Path, std::cout, std::cerr,
                                           language.empty() ? o.Language : language, run);
  session.Console().ActivePage = nullptr;
  std::string error;
  if (!session.DumpTarget(error)) {
    std::cerr << "kvprog-cli: " << error << "\n";
    return ExitFailure;
  }
  if (rc == 0 && api.FailedDeviceOperations > 0) {
    // The script carried on, but a part was not done: a line must not count it.
    std::cerr << "kvprog-cli: " << api.FailedDeviceOperations
              << (api.FailedDeviceOperations == 1 ? " device operation" : " device operations")
              << " of the script did not succeed\n";
    return ExitFailure;
  }
  return rc == 2 ? ExitUsage : (rc == 0 ? ExitOk : ExitFailure);
}

} // namespace

void AddScriptCommands(CLI::App& app, TCliContext& ctx) {
  auto o = std::make_shared<TRunOptions>();
  CLI::App* run = app.add_subcommand(
      "run", "run a script headless (its output on stdout, the host's lines on stderr)");
  run->add_option("SCRIPT", o->Path, "the script file")->required();
  run->add_option("--language", o->Language,
                  "pascal, pascalscript, jscript, c++script or basicscript (default: the "
                  "\"#language\" line, else the extension: .js .cpp .vb, .pas pascalscript, "
                  "else pascal)");
  run->add_option("--page", o->Device,
                  "give the script a programmer page with this device (name or identifier)");
  run->add_option("-i", o->File, "a data file loaded into the page's buffer (with --page)");
  run->callback([&ctx, o] { ctx.ExitCode = RunScript(ctx, *o); });
}

#include "scripting/devscriptimport.h"

#include "devices/devactionlist.h"
#include "scripting/fastscript.h"
#include "scripting/passcript.h"
#include "scripting/scriptapi.h"
#include "shell/aboutlist.h"
#include "shell/appservices.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kv::script {

namespace fs = std::filesystem;

namespace {
std::string LowerExt(const fs::path& p) {
  std::string s = p.extension().string();
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}
} // namespace

std::vector<std::string> TDevScriptImport::ListFiles(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code ec;
  fs::directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    std::error_code typeEc;
    if (!it->is_regular_file(typeEc)) continue;
    const std::string ext = LowerExt(it->path());
    if (ext == ".kds" || ext == ".kdx") files.push_back(name);
  }
  return files;
}

std::uint8_t TDevScriptImport::LanguageOf(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::string packed;
    for (unsigned char c : line)
      if (!std::isspace(c)) packed += static_cast<char>(std::tolower(c));
    if (packed.empty()) continue;
    if (packed == "#languagepascalscript") return LangFsPascal;
    if (packed == "#languagebasicscript") return LangFsBasic;
    if (packed == "#languagec++script") return LangFsCpp;
    if (packed == "#languagejscript") return LangFsJScript;
    return LangPascalScript;
  }
  return LangNone;
}

void TDevScriptImport::Add(const std::string& line) {
  Messages.push_back(line);
  if (OnChange) OnChange();
}

bool TDevScriptImport::Prepare(const std::string& folder) {
  Folder = folder;
  Files = ListFiles(folder);
  Done = false;
  return !Files.empty();
}

bool TDevScriptImport::ImportAll() {
  if (Done) return true;
  Done = true;
  bool all = true;
  for (const std::string& name : Files)
    if (!ImportFile(name)) all = false;
  return all;
}

bool TDevScriptImport::ImportFile(const std::string& fileName) {
  const fs::path path = fs::path(Folder) / fileName;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  if (!in || !(text << in.rdbuf())) {
    Add(fileName + ": cannot be read");
    return false;
  }
  Host.ScriptFileName = fileName;
  if (LowerExt(path) == ".kdx") {
    Add(fileName + ": not importable: enciphered device scripts are not supported");
    return false;
  }
  const std::uint8_t language = LanguageOf(text.str());
  if (language == LangNone) return false;
  // The Pascal Script engine's scripts, or one of the four dialects.
  TScriptHost& host = language == LangPascalScript ? static_cast<TScriptHost&>(Host)
                                                   : static_cast<TScriptHost&>(Fs);
  if (Host.IsRunning() || Fs.IsRunning()) {
    Add(fileName + ": a script is running; not imported");
    return false;
  }
  Api.ClearProductInfo();
  if (language != LangPascalScript) Fs.SetSyntaxName(SyntaxNameOf(language));
  std::vector<std::string> lines;
  // The time limit rides on the line hook; the host's own hook still runs.
  TScriptEngine& engine = host.Engine();
  const auto ownHook = engine.OnLine;
  bool overran = false;
  if (TimeLimitMs > 0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeLimitMs);
    engine.OnLine = [ownHook, deadline, &overran](TScriptEngine& e, int line) {
      if (ownHook) ownHook(e, line);
      if (!overran && std::chrono::steady_clock::now() > deadline) {
        overran = true;
        e.Stop();
      }
    };
  }
  const bool ok = host.RunDeviceScript(fileName, text.str(), lines);
  engine.OnLine = ownHook;
  if (overran) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", TimeLimitMs / 1000.0);
    Add(fileName + ": stopped: the script ran longer than the import's time limit (" + seconds +
        " s); not imported");
    return false;
  }
  // A compiler line names its file, as the success line does.
  for (const std::string& line : lines)
    Add(line.rfind("Compiler: ", 0) == 0 ? fileName + ": " + line : line);
  if (!ok) return false;
  // Its own line: appending to the previous line would tag another file's.
  Add(fileName + ": Successful");
  if (!Api.ProductDescription.empty())
    AboutComponents().Add(Api.ProductName, Api.ProductDescription);
  else
    AboutComponents().Add(fileName, "Device Script");
  return true;
}

void TDevScriptImport::Stop() {
  Host.Stop();
  Fs.Stop();
}

bool ImportDeviceScripts(const std::string& folder) {
  TDevScriptImport import(PasScript(), ScriptApi());
  if (!import.Prepare(folder)) return true;
  import.OnChange = [&import] { Services().AddMessage(import.Messages.back());
};
return import.ImportAll();
} // namespace kv::script

void AddEngineComponent() {
  AboutComponents().Add("Pascal Script engine 3.0",
                        "The program's own Pascal Script compiler and byte-code machine");
}

} // namespace kv::script

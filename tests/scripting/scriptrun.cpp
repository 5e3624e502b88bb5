#include "scriptrun.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace kv::script::test {

TRunResult RunScript(const std::string& source, TScriptEngine* engine, TScriptLanguage language) {
  TScriptEngine own;
  TScriptEngine& e = engine ? *engine : own;
  e.SetLanguage(language);
  TRunResult r;
  e.OnOutput = [&r](const std::string& s) { r.Output += s; };
  e.SetScript(source);
  r.Compiled = e.Compile();
  r.Messages = e.Messages();
  if (r.Compiled) {
    r.Ran = e.Execute();
    r.Error = e.LastError();
  }
  e.OnOutput = nullptr;
  return r;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Capture(const std::string& command, int& status) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) {
    status = -1;
    return out;
  }
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
    out.append(buf.data(), n);
  status = pclose(p);
  return out;
}

bool HaveCommand(const std::string& name) {
  int status = 0;
  Capture("command -v " + name + " >/dev/null 2>&1", status);
  return status == 0;
}

} // namespace kv::script::test

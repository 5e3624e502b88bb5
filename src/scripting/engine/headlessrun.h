#pragma once
#include "scripting/engine/compiler.h"

#include <functional>
#include <ostream>
#include <string>

namespace kv::script {

class TScriptEngine;

// "[Error] (12:8): text": a compiler message with its kind and position.
std::string CompilerMessageText(const TCompilerMessage& m);

// Runs a script file without windows: the script's Write/WriteLn go to out,
// the host's own lines (compiling, compiler messages, the result or the
// run-time error with its position) to err. The language is the one named
// (pascal, pascalscript, jscript, c++script, basicscript), else the one of a
// first line "#language NAME", else the file extension's, else Pascal.
// Returns 0 on success, 1 on a compile or run-time error, 2 when the file
// cannot be read or the language name is unknown.
int RunScriptFile(const std::string& path, std::ostream& out, std::ostream& err,
                  const std::string& language = {});

// The same on a host's engine: `execute` runs the compiled script (the host
// sets up what its functions need around the run).
struct THeadlessHost {
  TScriptEngine* Engine = nullptr;
  std::function<bool()> Execute;
};
int RunScriptFile(const std::string& path, std::ostream& out, std::ostream& err,
                  const std::string& language, const THeadlessHost& host);

} // namespace kv::script

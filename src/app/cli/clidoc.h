#pragma once

namespace CLI {
class App;
}

// The hidden "--help-man" (a manual page in roff) and "--completion bash|zsh"
// (a completion script), both written on stdout from the commands and
// options defined on `app`, so neither can drift from them. True when argv
// asked for one; exitCode is then the program's exit status.
bool WriteCliDoc(CLI::App& app, int argc, char** argv, int& exitCode);

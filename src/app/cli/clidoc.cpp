#include "clidoc.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>
#include <sstream>

#include "shell/appversion.h"

namespace {

std::vector<CLI::App*> Commands(CLI::App& app) {
  return app.get_subcommands([](CLI::App*) { return true; });
}

// Options a user can type: hidden ones (no group) are left out.
std::vector<const CLI::Option*> Shown(const CLI::App& app) {
  return app.get_options(
      [](const CLI::Option* opt) { return !opt->get_group().empty() && opt->nonpositional(); });
}

std::vector<const CLI::Option*> Positionals(const CLI::App& app) {
  return app.get_options([](const CLI::Option* opt) { return !opt->nonpositional(); });
}

// Flags expect no value.
bool TakesValue(const CLI::Option& opt) {
  return opt.get_expected_max() != 0;
}

// ---------------------------------------------------------------- manual page

// Text for roff: backslashes doubled, minus signs as such, and no line that
// starts with a control character.
std::string Roff(const std::string& text) {
  std::string out;
  bool lineStart = true;
  for (char c : text) {
    if (lineStart && (c == '.' || c == '\'')) out += "\\&";
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else
      out += c;
    lineStart = c == '\n';
  }
  return out;
}

// A description: one filled paragraph, or as given when it lays out columns.
std::string RoffText(const std::string& text) {
  if (text.find('\n') == std::string::npos) return Roff(text) + "\n";
  return ".nf\n" + Roff(text) + "\n.fi\n";
}

std::string OptionTerm(const CLI::Option& opt) {
  std::string term;
  for (const auto& s : opt.get_snames())
    term += (term.empty() ? "" : ", ") + std::string("\\fB\\-") + Roff(s) + "\\fR";
  for (const auto& l : opt.get_lnames())
    term += (term.empty() ? "" : ", ") + std::string("\\fB\\-\\-") + Roff(l) + "\\fR";
  if (TakesValue(opt)) {
    std::string type = opt.get_type_name();
    if (type.empty()) type = "VALUE";
    term += " \\fI" + Roff(type) + "\\fR";
  }
  return term;
}

void ManOptions(std::ostream& out, const CLI::App& app) {
  for (const CLI::Option* pos : Positionals(app)) {
    if (pos->get_description().empty()) continue;
    out << ".TP\n\\fI" << Roff(pos->get_name(true)) << "\\fR\n";
    out << RoffText(pos->get_description());
  }
  for (const CLI::Option* opt : Shown(app)) {
    out << ".TP\n" << OptionTerm(*opt) << "\n";
    out << RoffText(opt->get_description());
  }
}

void WriteManPage(std::ostream& out, CLI::App& app) {
  const std::string description = app.get_description();
  const std::string summary = description.substr(0, description.find('\n'));
  out << ".\\\" Made by kvprog-cli --help-man from its own option definitions.\n";
  out << ".TH KVPROG\\-CLI 1 \"\" \"kvprog " << ProgramVersion[0] << "." << ProgramVersion[1]
      << "\" \"User Commands\"\n";
  out << ".SH NAME\nkvprog\\-cli \\- " << Roff(summary) << "\n";
  out << ".SH SYNOPSIS\n.B kvprog\\-cli\n[\\fIOPTIONS\\fR] \\fICOMMAND\\fR [\\fICOMMAND "
         "OPTIONS\\fR]\n";
  out << ".SH DESCRIPTION\n";
  out << "The Korvane Device Programmer without windows, for scripts and production lines: the\n"
         "same devices, panels and files as the desktop program, driven by commands.\n";
  // The rest of the program's description (its exit statuses) as --help gives it.
  if (const auto end = description.find('\n'); end != std::string::npos)
    out << ".PP\n" << RoffText(description.substr(end + 1));
  out << ".SH OPTIONS\n";
  ManOptions(out, app);
  out << ".SH COMMANDS\n";
  for (CLI::App* cmd : Commands(app)) {
    out << ".SS " << Roff(cmd->get_name());
    for (const CLI::Option* pos : Positionals(*cmd))
      out << " \\fI" << Roff(pos->get_name(true)) << "\\fR";
    out << "\n" << RoffText(cmd->get_description());
    ManOptions(out, *cmd);
  }
  out << ".SH SEE ALSO\n"
         "\\fBkvprog\\-cli \\-\\-help\\fR and \\fBkvprog\\-cli\\fR \\fICOMMAND\\fR "
         "\\fB\\-\\-help\\fR; the user manual, Help > Contents in \\fBkvprog\\fR\n"
         "(/usr/share/kvprog/help/kvprog.pdf).\n";
}

// ---------------------------------------------------------------- bash completion

std::string Words(const std::vector<const CLI::Option*>& options, bool valuesOnly = false) {
  std::string words;
  for (const CLI::Option* opt : options) {
    if (valuesOnly && !TakesValue(*opt)) continue;
    for (const auto& s : opt->get_snames())
      words += (words.empty() ? "" : " ") + std::string("-") + s;
    for (const auto& l : opt->get_lnames())
      words += (words.empty() ? "" : " ") + std::string("--") + l;
  }
  return words;
}

void WriteBashCompletion(std::ostream& out, CLI::App& app) {
  std::string commands;
  for (CLI::App* cmd : Commands(app))
    commands += (commands.empty() ? "" : " ") + cmd->get_name();
  std::string valueOptions = Words(Shown(app), true);
  for (CLI::App* cmd : Commands(app)) {
    const std::string more = Words(Shown(*cmd), true);
    if (!more.empty()) valueOptions += " " + more;
  }
  out << "# bash completion for kvprog-cli, made by kvprog-cli --completion bash from its own\n"
         "# option definitions.\n"
         "_kvprog_cli() {\n"
         "  local cur=\"${COMP_WORDS[COMP_CWORD]}\" prev=\"${COMP_WORDS[COMP_CWORD-1]}\"\n"
         "  local commands=\""
      << commands
      << "\"\n"
         "  local cmd=\"\" i w\n"
         "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
         "    for w in $commands; do\n"
         "      if [[ \"${COMP_WORDS[i]}\" == \"$w\" ]]; then cmd=$w; break 2; fi\n"
         "    done\n"
         "  done\n"
         "  # The value of an option: no words of ours, so bash offers file names.\n"
         "  for w in "
      << valueOptions
      << "; do\n"
         "    if [[ \"$prev\" == \"$w\" ]]; then\n"
         "      COMPREPLY=()\n"
         "      return\n"
         "    fi\n"
         "  done\n"
         "  local opts\n"
         "  case \"$cmd\" in\n"
         "  \"\") opts=\""
      << Words(Shown(app)) << " $commands\" ;;\n";
  for (CLI::App* cmd : Commands(app))
    out << "  " << cmd->get_name() << ") opts=\"" << Words(Shown(*cmd)) << "\" ;;\n";
  out << "  esac\n"
         "  COMPREPLY=($(compgen -W \"$opts\" -- \"$cur\"))\n"
         "}\n"
         "complete -o default -F _kvprog_cli kvprog-cli\n";
}

} // namespace

bool WriteCliDoc(CLI::App& app, int argc, char** argv, int& exitCode) {
  if (argc < 2) return false;
  const std::string what = argv[1];
  if (what == "--help-man" && argc == 2) {
    WriteManPage(std::cout, app);
  } else if (what == "--completion" && argc == 3 && std::string(argv[2]) == "bash") {
    WriteBashCompletion(std::cout, app);
  } else if (what == "--completion") {
    std::fprintf(stderr, "kvprog-cli: --completion knows only bash\n");
    exitCode = 2;
    return true;
  } else {
    return false;
  }
  std::cout.flush();
  exitCode = std::cout ? 0 : 1;
  return true;
}

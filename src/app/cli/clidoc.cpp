#include "clidoc.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>
#include <sstream>

#include "clicontext.h"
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
  out << ".SH EXIT STATUS\n"
         ".TP\n0\nThe operation succeeded.\n"
         ".TP\n1\nThe device or the module reported a failure: a result line other than "
         "\\(lqSuccess\\(rq, errors counted, a refused confirmation (nothing was written), a "
         "script's device operation that failed, or a script's run-time error.\n"
         ".TP\n2\nA usage or input error: an unknown option, a bad value, a file that cannot be "
         "read or written, a script that does not compile. The module was not touched.\n"
         ".TP\n3\nNo programmer module was found.\n"
         ".TP\n130\nInterrupted (SIGINT or SIGTERM): the target was switched off and its pins "
         "released, the log line says \\(lqinterrupted\\(rq and a serial number taken was given "
         "back.\n";
  out << ".SH ENVIRONMENT\n"
         ".TP\n\\fBXDG_CONFIG_HOME\\fR\nWhere the settings file is looked for (default "
         "\\fI~/.config\\fR).\n";
  out << ".SH FILES\n"
         ".TP\n\\fI~/.config/Morlisk/Korvane Suite/Device Programmer.conf\\fR\n"
         "The desktop program's settings; kvprog\\-cli reads its device\\-script folder from "
         "them.\n"
         ".TP\n\\fIDeviceScripts/\\fR\n"
         "The device\\-script folder: every script in it is imported at start "
         "(\\fB\\-\\-devscripts\\fR "
         "names another, \\fB\\-\\-devscripts \\(dq\\(dq\\fR none); an installed program has its "
         "examples in \\fI/usr/share/kvprog/DeviceScripts\\fR.\n"
         ".TP\n\\fIFILE\\fR\\fB.lock\\fR\n"
         "Beside a \\fB\\-\\-serial\\-file\\fR: the lock that lets several processes of a line "
         "take "
         "numbers from one file.\n"
         ".TP\n\\fIPATH\\fR of \\fB\\-\\-db sqlite:\\fR\\fIPATH\\fR\n"
         "The factory database (SQLite): the serial\\-number pools and one row per operation, "
         "shared by every process that names it; \\fBlog export\\fR writes the rows as the "
         "CSV log. Stations on several computers use a PostgreSQL database instead, "
         "\\fB\\-\\-db postgresql://\\fR\\fIUSER\\fR\\fB@\\fR\\fIHOST\\fR\\fB/\\fR\\fIDB\\fR "
         "(its tables made on first use).\n"
         ".TP\n\\fIFILE\\fR\\fB.kvjob\\fR\n"
         "A job file (TOML) for \\fBjob run\\fR: the tables [device] (name and the panel's "
         "options), [image] (file and crc, both required; format, verify, modified_only), "
         "[serial] (at, start, step, format, width, product, file), [log] (db, csv), [module] "
         "(name or serial) and [job] (name). Paths are relative to the job file's folder.\n";
  out << ".SH EXAMPLES\n"
         "Read a 24C02 into an Intel HEX file:\n"
         ".PP\n.nf\n.RS\nkvprog\\-cli read \\-d 24C02 \\-o part.hex\n.RE\n.fi\n"
         ".PP\nA gang of four modules, each programming its part with the next serial number "
         "from one file and checking the exit status:\n"
         ".PP\n.nf\n.RS\n"
         "for s in 0123ABCD 0123ABCE 0123ABCF 0123ABD0; do\n"
         "  kvprog\\-cli \\-y \\-\\-serial $s program \\-d 24C02 \\-i image.hex \\e\n"
         "    \\-\\-serial\\-at 1F0 \\-\\-serial\\-file line.serial \\-\\-log line.csv &\n"
         "done\n"
         "fail=0; for j in $(jobs \\-p); do wait $j || fail=1; done; exit $fail\n"
         ".RE\n.fi\n"
         ".PP\nThe same line with its numbers and its log in a factory database, then the "
         "log as CSV:\n"
         ".PP\n.nf\n.RS\n"
         "kvprog\\-cli \\-y \\-\\-serial 0123ABCD program \\-d 24C02 \\-i image.hex \\e\n"
         "  \\-\\-serial\\-at 1F0 \\-\\-serial\\-number 1000 \\-\\-db sqlite:line.db\n"
         "kvprog\\-cli log export \\-\\-db sqlite:line.db \\-o line.csv\n"
         ".RE\n.fi\n"
         ".PP\nThe same line as a job file fixes it, each station with its own name:\n"
         ".PP\n.nf\n.RS\n"
         "kvprog\\-cli job check board\\-a.kvjob\n"
         "kvprog\\-cli \\-\\-serial 0123ABCD job run board\\-a.kvjob \\-\\-station line\\-1 "
         "\\-\\-count 100\n"
         ".RE\n.fi\n"
         ".PP\nA station of a line whose stations share one PostgreSQL database:\n"
         ".PP\n.nf\n.RS\n"
         "kvprog\\-cli \\-y \\-\\-serial 0123ABCD program \\-d 24C02 \\-i image.hex \\e\n"
         "  \\-\\-serial\\-at 1F0 \\-\\-serial\\-number 1000 \\-\\-station line2 \\e\n"
         "  \\-\\-db postgresql://line@dbhost/factory\n"
         ".RE\n.fi\n"
         ".PP\nRun a script on a programmer page with a device and a file:\n"
         ".PP\n.nf\n.RS\nkvprog\\-cli \\-y run check.ksc \\-\\-page 24C02 \\-i "
         "image.bin\n.RE\n.fi\n";
  out << ".SH SEE ALSO\n"
         "\\fBkvprog\\-cli \\-\\-help\\fR and \\fBkvprog\\-cli\\fR \\fICOMMAND\\fR "
         "\\fB\\-\\-help\\fR; the user manual, Help > Contents in \\fBkvprog\\fR\n"
         "(/usr/share/kvprog/help/kvprog.pdf).\n";
}

// ---------------------------------------------------------------- completion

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

// The values an option accepts when its definition lists them ("{a,b,c}"),
// as words; empty when any value goes.
std::string Choices(const CLI::Option& opt) {
  auto& o = const_cast<CLI::Option&>(opt);
  for (int i = 0;; ++i) {
    const CLI::Validator* v = nullptr;
    try {
      v = o.get_validator(i);
    } catch (const CLI::OptionNotFound&) {
      break;
    }
    std::string set = v->get_description();
    if (set.size() < 2 || set.front() != '{' || set.back() != '}') continue;
    set = set.substr(1, set.size() - 2);
    for (char& c : set)
      if (c == ',') c = ' ';
    return set;
  }
  return {};
}

// Values whose choices the program knows but the parser does not check.
struct TKnownValues {
  const char* Option;
  const char* Words;
};
constexpr TKnownValues KnownValues[] = {
    {"--serial-format", "dec-ascii hex-ascii u16le u16be u32le u32be"},
    {"--power", "5V 3.3V"},
    {"--areas", "program eeprom id config calibration"},
    {"--p1", "OFF 8V 9V 10V 11V 12V 13V"},
};

// Each value-taking option with a fixed set of words, as "case" lines.
std::string ChoiceCases(CLI::App& app) {
  std::vector<std::pair<std::string, std::string>> cases; // option name, words
  const auto add = [&cases](const std::string& name, const std::string& words) {
    for (const auto& [n, w] : cases)
      if (n == name) return;
    cases.emplace_back(name, words);
  };
  std::vector<CLI::App*> apps{&app};
  for (CLI::App* cmd : Commands(app))
    apps.push_back(cmd);
  for (CLI::App* a : apps)
    for (const CLI::Option* opt : Shown(*a)) {
      if (!TakesValue(*opt)) continue;
      const std::string words = Choices(*opt);
      if (words.empty()) continue;
      for (const auto& l : opt->get_lnames())
        add("--" + l, words);
    }
  for (const TKnownValues& k : KnownValues)
    add(k.Option, k.Words);
  std::string out;
  for (const auto& [name, words] : cases)
    out += "  " + name + ") COMPREPLY=($(compgen -W \"" + words + "\" -- \"$cur\")); return ;;\n";
  return out;
}

// The first positional's words of the commands that take a fixed one
// (config read|program, lockout enable|disable).
std::string PositionalCases(CLI::App& app) {
  std::string out;
  for (CLI::App* cmd : Commands(app))
    for (const CLI::Option* pos : Positionals(*cmd)) {
      const std::string words = Choices(*pos);
      if (!words.empty()) out += "  " + cmd->get_name() + ") opts=\"$opts " + words + "\" ;;\n";
      break;
    }
  return out;
}

// One function for bash; zsh runs it through its bash completion layer.
void WriteBashFunction(std::ostream& out, CLI::App& app) {
  std::string commands;
  for (CLI::App* cmd : Commands(app))
    commands += (commands.empty() ? "" : " ") + cmd->get_name();
  std::string valueOptions = Words(Shown(app), true);
  for (CLI::App* cmd : Commands(app)) {
    const std::string more = Words(Shown(*cmd), true);
    if (!more.empty()) valueOptions += " " + more;
  }
  out << "_kvprog_cli() {\n"
         "  local cur=\"${COMP_WORDS[COMP_CWORD]}\" prev=\"${COMP_WORDS[COMP_CWORD-1]}\"\n"
         "  local self=\"${COMP_WORDS[0]}\"\n"
         "  local commands=\""
      << commands
      << "\"\n"
         "  local cmd=\"\" dev=\"\" i w\n"
         "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
         "    case \"${COMP_WORDS[i]}\" in -d|--device) dev=\"${COMP_WORDS[i+1]}\" ;; esac\n"
         "    [[ -n \"$cmd\" ]] && continue\n"
         "    for w in $commands; do\n"
         "      if [[ \"${COMP_WORDS[i]}\" == \"$w\" ]]; then cmd=$w; break; fi\n"
         "    done\n"
         "  done\n"
         "  # Values the program itself knows: devices, and the areas of the chosen one.\n"
         "  case \"$prev\" in\n"
         "  -d|--device|--page)\n"
         "    # Names may hold blanks and quotes: matched here, not expanded by compgen.\n"
         "    COMPREPLY=()\n"
         "    while IFS= read -r w; do\n"
         "      [[ \"$w\" == \"$cur\"* ]] && COMPREPLY+=(\"$w\")\n"
         "    done < <(\"$self\" --completion-words devices 2>/dev/null)\n"
         "    return ;;\n"
         "  --area)\n"
         "    COMPREPLY=($(compgen -W \"$(\"$self\" --completion-words area \"$dev\" "
         "2>/dev/null)\" "
         "-- \"$cur\"))\n"
         "    return ;;\n"
      << ChoiceCases(app)
      << "  esac\n"
         "  # The value of any other option: no words of ours, so the shell offers file names.\n"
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
         "  if [[ \"$cur\" != -* ]]; then\n"
         "    case \"$cmd\" in\n"
      << PositionalCases(app)
      << "    esac\n"
         "  fi\n"
         "  COMPREPLY=($(compgen -W \"$opts\" -- \"$cur\"))\n"
         "}\n";
}

void WriteBashCompletion(std::ostream& out, CLI::App& app) {
  out << "# bash completion for kvprog-cli, made by kvprog-cli --completion bash from its own\n"
         "# option definitions.\n";
  WriteBashFunction(out, app);
  out << "complete -o default -F _kvprog_cli kvprog-cli\n";
}

void WriteZshCompletion(std::ostream& out, CLI::App& app) {
  out << "#compdef kvprog-cli\n"
         "# zsh completion for kvprog-cli, made by kvprog-cli --completion zsh from its own\n"
         "# option definitions: the bash function, run by zsh's bash completion layer.\n"
         "autoload -U +X bashcompinit && bashcompinit\n";
  WriteBashFunction(out, app);
  out << "complete -o default -F _kvprog_cli kvprog-cli\n";
}

} // namespace

bool WriteCliDoc(CLI::App& app, int argc, char** argv, int& exitCode) {
  if (argc < 2) return false;
  const std::string what = argv[1];
  if (what == "--help-man" && argc == 2) {
    WriteManPage(std::cout, app);
  } else if (what == "--completion" && argc == 3 && std::string(argv[2]) == "bash") {
    WriteBashCompletion(std::cout, app);
  } else if (what == "--completion" && argc == 3 && std::string(argv[2]) == "zsh") {
    WriteZshCompletion(std::cout, app);
  } else if (what == "--completion") {
    std::fprintf(stderr, "kvprog-cli: --completion knows bash and zsh\n");
    exitCode = 2;
    return true;
  } else if (what == "--completion-words" && argc >= 3) {
    const std::string kind = argv[2];
    if (kind == "devices" && argc == 3) {
      for (const std::string& word : CliDeviceWords())
        std::cout << word << "\n";
    } else if (kind == "area" && argc == 4) {
      for (const std::string& word : CliAreaWords(argv[3]))
        std::cout << word << "\n";
    } else {
      exitCode = 2;
      return true;
    }
  } else {
    return false;
  }
  std::cout.flush();
  exitCode = std::cout ? 0 : 1;
  return true;
}

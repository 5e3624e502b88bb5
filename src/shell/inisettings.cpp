#include "shell/inisettings.h"

#include <cctype>
#include <cstdlib>
#include <fstream>

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Group and key names: %XX stands for a byte QSettings would not write raw.
std::string DecodeName(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && HexDigit(s[i + 1]) >= 0 && HexDigit(s[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(s[i + 1]) * 16 + HexDigit(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

void AppendUtf8(std::string& out, unsigned code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | code >> 6);
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// One value: quoted parts, escapes, and unquoted commas that make a list.
// Returns the items; blanks around unquoted parts do not count.
std::vector<std::string> SplitValue(const std::string& s, bool bytes = false) {
  std::vector<std::string> items(1);
  bool quoted = false;
  size_t pendingBlanks = 0; // unquoted blanks kept only when text follows
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '"') {
      quoted = !quoted;
      continue;
    }
    if (!quoted && c == ',') {
      items.emplace_back();
      pendingBlanks = 0;
      continue;
    }
    if (!quoted && (c == ' ' || c == '\t')) {
      if (!items.back().empty()) ++pendingBlanks;
      continue;
    }
    items.back().append(pendingBlanks, ' ');
    pendingBlanks = 0;
    if (c != '\\' || i + 1 >= s.size()) {
      items.back() += c;
      continue;
    }
    const char e = s[++i];
    switch (e) {
    case 'n':
      items.back() += '\n';
      break;
    case 'r':
      items.back() += '\r';
      break;
    case 't':
      items.back() += '\t';
      break;
    case 'a':
      items.back() += '\a';
      break;
    case 'b':
      items.back() += '\b';
      break;
    case 'f':
      items.back() += '\f';
      break;
    case 'v':
      items.back() += '\v';
      break;
    case '0':
      items.back() += '\0';
      break;
    case 'x': {
      unsigned code = 0;
      while (i + 1 < s.size() && HexDigit(s[i + 1]) >= 0)
        code = code * 16 + static_cast<unsigned>(HexDigit(s[++i]));
      if (bytes && code < 0x100)
        items.back() += static_cast<char>(code);
      else
        AppendUtf8(items.back(), code);
      break;
    }
    default:
      items.back() += e;
      break; // \\ \" \; \, and anything else stand for themselves
    }
  }
  return items;
}

std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

} // namespace

std::string UserSettingsFile() {
  std::string base;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
    base = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home)
    base = std::string(home) + "/.config";
  else
    return "";
  return base + "/Morlisk/Korvane Suite/Device Programmer.conf";
}

bool ReadIniSettings(const std::string& path, TMemorySettings& into) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string section, line;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[' && line.back() == ']') {
      section = DecodeName(line.substr(1, line.size() - 2));
      if (section == "General") section.clear(); // QSettings' group of the base key
      continue;
    }
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string name = DecodeName(Trim(line.substr(0, eq)));
    const std::string raw = Trim(line.substr(eq + 1));
    if (raw.rfind("@Variant(", 0) == 0 || raw.rfind("\"@Variant(", 0) == 0)
      continue; // other types: no option is stored so
    if (const std::vector<std::string> bin = SplitValue(raw, true);
        bin.size() == 1 && bin[0].rfind("@ByteArray(", 0) == 0 && bin[0].back() == ')') {
      const std::string bytes = bin[0].substr(11, bin[0].size() - 12);
      into.WriteBinary(section, name, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
      continue;
    }
    std::vector<std::string> items = SplitValue(raw);
    std::string value = items.front();
    for (size_t i = 1; i < items.size(); ++i)
      value += ", " + items[i];
    if (value.rfind("@@", 0) == 0) value.erase(0, 1); // a text beginning with '@'
    into.WriteString(section, name, value);
  }
  return true;
}

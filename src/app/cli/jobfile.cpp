#include "jobfile.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <sstream>

#include "clicontext.h"
#include "clipaths.h"
#include "editor/crc32.h"
#include "editor/datafile.h"
#include "editor/xhexedit.h"
#include "serialnumbers.h"

namespace fs = std::filesystem;

namespace {

// What a key's value may be.
enum class TType { String, Integer, Boolean, IntegerOrString, Strings };

struct TKeyRule {
  const char* Key;
  TType Type;
  bool Required = false;
  const char* What = ""; // for a missing key: what to give
};

struct TTableRule {
  const char* Table;
  bool Required;
  std::vector<TKeyRule> Keys;
};

const std::vector<TTableRule>& Schema() {
  static const std::vector<TTableRule> schema = {
      {"job", false, {{"name", TType::String}}},
      {"device",
       true,
       {{"name", TType::String, true, "the device's name or identifier, e.g. \"24C02\""},
        {"power", TType::String},
        {"area", TType::String},
        {"areas", TType::Strings},
        {"osc", TType::IntegerOrString},
        {"baud", TType::IntegerOrString},
        {"security", TType::String},
        {"range", TType::String}}},
      {"image",
       true,
       {{"file", TType::String, true, "the data file to program"},
        {"crc", TType::IntegerOrString, true,
         "the data file's CRC-32 as kvprog-cli crc prints it, e.g. \"340BC6D9h\""},
        {"format", TType::String},
        {"verify", TType::Boolean},
        {"modified_only", TType::Boolean}}},
      {"serial",
       false,
       {{"at", TType::IntegerOrString, true,
         "the buffer offset the number is written at, e.g. 0x1F0"},
        {"start", TType::Integer},
        {"step", TType::Integer},
        {"format", TType::String},
        {"width", TType::Integer},
        {"product", TType::String},
        {"file", TType::String}}},
      {"log", false, {{"db", TType::String}, {"csv", TType::String}}},
      {"module", false, {{"name", TType::String}, {"serial", TType::String}}},
  };
  return schema;
}

const char* TypeName(TType type) {
  switch (type) {
  case TType::String:
    return "a string";
  case TType::Integer:
    return "an integer";
  case TType::Boolean:
    return "true or false";
  case TType::IntegerOrString:
    return "an integer or a string";
  case TType::Strings:
    break;
  }
  return "a string or an array of strings";
}

std::string TypeFound(const toml::node& node) {
  return std::string(toml::impl::node_type_friendly_names[static_cast<int>(node.type())]);
}

bool HasType(const toml::node& node, TType type) {
  switch (type) {
  case TType::String:
    return node.is_string();
  case TType::Integer:
    return node.is_integer();
  case TType::Boolean:
    return node.is_boolean();
  case TType::IntegerOrString:
    return node.is_integer() || node.is_string();
  case TType::Strings:
    break;
  }
  if (node.is_string()) return true;
  const toml::array* array = node.as_array();
  return array && !array->empty() &&
         std::all_of(array->begin(), array->end(),
                     [](const toml::node& n) { return n.is_string(); });
}

// The checked values of one table, each with the line it stands on.
struct TValue {
  const toml::node* Node = nullptr;
  int Line = 0;
};

class TJobReader {
public:
  TJobReader(const std::string& path, std::vector<std::string>& errors)
      : Path(path), Errors(errors), Folder(fs::absolute(path).parent_path()) {}

  bool Read(TJob& job);

private:
  void Error(int line, const std::string& key, const std::string& text) {
    Found.emplace_back(line, Path + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " +
                                 key + ": " + text);
  }
  void Error(const std::string& key, const std::string& text) { Error(Line(key), key, text); }
  int Line(const std::string& key) const {
    const auto it = Values.find(key);
    return it == Values.end() ? 0 : it->second.Line;
  }
  const toml::node* Get(const std::string& key) const {
    const auto it = Values.find(key);
    return it == Values.end() ? nullptr : it->second.Node;
  }
  std::optional<std::string> Text(const std::string& key) const {
    const toml::node* n = Get(key);
    if (!n || !n->is_string()) return std::nullopt;
    return n->value<std::string>();
  }
  std::optional<std::int64_t> Integer(const std::string& key) const {
    const toml::node* n = Get(key);
    if (!n || !n->is_integer()) return std::nullopt;
    return n->value<std::int64_t>();
  }
  // A path of the job, relative to the job file's folder.
  std::string Resolve(const std::string& path) const {
    return fs::path(path).is_absolute() ? path : (Folder / path).lexically_normal().string();
  }

  void CheckKeys(const toml::table& root);
  void CheckDevice(TJob& job);
  void CheckImage(TJob& job);
  void CheckSerial(TJob& job);
  void CheckLog(TJob& job);
  void CheckModule(TJob& job);

  std::string Path;
  std::vector<std::string>& Errors;
  std::vector<std::pair<int, std::string>> Found; // line, message
  fs::path Folder;
  std::map<std::string, TValue> Values;  // "table.key", type checked
  std::map<std::string, int> TableLines; // the tables present, by their header's line
};

void TJobReader::CheckKeys(const toml::table& root) {
  std::vector<std::string> tables;
  for (const TTableRule& t : Schema())
    tables.emplace_back(t.Table);
  for (const auto& [name, node] : root) {
    const std::string table(name.str());
    const int line = static_cast<int>(name.source().begin.line);
    const auto rules = std::find_if(Schema().begin(), Schema().end(),
                                   [&](const TTableRule& t) { return table == t.Table; });
    if (rules == Schema().end()) {
      if (node.is_table()) {
        Error(line, table, "unknown table (did you mean [" + NearestKey(table, tables) + "]?)");
        continue;
      }
      // A key above every table: the nearest key of any table.
      std::vector<std::string> all;
      for (const TTableRule& t : Schema())
        for (const TKeyRule& k : t.Keys)
          all.push_back(std::string(t.Table) + "." + k.Key);
      std::vector<std::string> bare;
      for (const std::string& k : all)
        bare.push_back(k.substr(k.find('.') + 1));
      const std::string near = NearestKey(table, bare);
      const std::string full =
          all[static_cast<std::size_t>(std::find(bare.begin(), bare.end(), near) - bare.begin())];
      Error(line, table,
            "unknown key outside every table (did you mean " + full + ", under [" +
                full.substr(0, full.find('.')) + "]?)");
      continue;
    }
    const toml::table* keys = node.as_table();
    if (!keys) {
      Error(line, table, "expected a table ([" + table + "]), found " + TypeFound(node));
      continue;
    }
    TableLines[table] = line;
    std::vector<std::string> known;
    for (const TKeyRule& k : rules->Keys)
      known.emplace_back(k.Key);
    for (const auto& [keyName, value] : *keys) {
      const std::string bare(keyName.str());
      const std::string key = table + "." + bare;
      const int keyLine = static_cast<int>(keyName.source().begin.line);
      const auto ks = std::find_if(rules->Keys.begin(), rules->Keys.end(),
                                   [&](const TKeyRule& k) { return bare == k.Key; });
      if (ks == rules->Keys.end()) {
        Error(keyLine, key,
              "unknown key (did you mean " + table + "." + NearestKey(bare, known) + "?)");
        continue;
      }
      if (!HasType(value, ks->Type)) {
        Error(keyLine, key,
              std::string("expected ") + TypeName(ks->Type) + ", found " +
                  (value.is_array() && value.as_array()->empty() ? "an empty array"
                                                                 : TypeFound(value)));
        continue;
      }
      Values[key] = {&value, keyLine};
    }
  }
  for (const TTableRule& t : Schema()) {
    const auto present = TableLines.find(t.Table);
    if (present == TableLines.end()) {
      if (t.Required) Error(0, std::string("[") + t.Table + "]", "missing");
      continue;
    }
    for (const TKeyRule& k : t.Keys) {
      const std::string key = std::string(t.Table) + "." + k.Key;
      if (k.Required && !root[t.Table][k.Key])
        Error(present->second, key, std::string("missing: ") + k.What);
    }
  }
}

void TJobReader::CheckDevice(TJob& job) {
  const auto name = Text("device.name");
  if (!name) return;
  TDevice* device = FindCliDevice(*name);
  if (!device) {
    Error("device.name", "no device named '" + *name + "' (see: kvprog-cli devices)");
    return;
  }
  job.Program.Device = *name;
  for (const std::string& option : PanelOptionNames()) {
    const std::string key = "device." + option;
    const toml::node* n = Get(key);
    if (!n) continue;
    std::string value;
    if (const toml::array* list = n->as_array()) {
      for (const toml::node& item : *list)
        value += (value.empty() ? "" : ",") + item.value<std::string>().value_or("");
    } else if (n->is_integer()) {
      value = std::to_string(*n->value<std::int64_t>());
    } else {
      value = n->value<std::string>().value_or("");
    }
    job.Program.Panel.emplace_back(option, value);
  }
  TPanelOptionError failure;
  if (!CheckPanelOptions(*device, job.Program.Panel, failure))
    Error("device." + failure.Option,
          failure.Missing ? failure.Text : "'" + failure.Value + "': " + failure.Text);
}

void TJobReader::CheckImage(TJob& job) {
  if (const auto format = Text("image.format")) {
    if (!FormatFromWord(*format))
      Error("image.format", "'" + *format + "': expected hex, srec or raw");
    else
      job.Program.Format = *format;
  }
  if (const toml::node* n = Get("image.verify")) job.Program.NoVerify = !*n->value<bool>();
  if (const toml::node* n = Get("image.modified_only"))
    job.Program.ModifiedOnly = *n->value<bool>();

  std::optional<std::uint32_t> expected;
  if (const toml::node* n = Get("image.crc")) {
    if (n->is_integer()) {
      const std::int64_t v = *n->value<std::int64_t>();
      if (v >= 0 && v <= 0xFFFFFFFF) expected = static_cast<std::uint32_t>(v);
    } else {
      expected = ParseCrcText(*n->value<std::string>());
    }
    if (!expected)
      Error("image.crc", "a CRC-32 is up to eight hexadecimal digits, e.g. \"340BC6D9h\"");
  }
  const auto file = Text("image.file");
  if (!file) return;
  if (file->empty()) {
    Error("image.file", "the value is empty");
    return;
  }
  job.Program.File = Resolve(*file);
  std::string why;
  if (!CheckInputPath("", job.Program.File, why)) {
    Error("image.file", why);
    return;
  }
  // The CRC-32 `kvprog-cli crc` prints: of the bytes as loaded.
  TXHexEdit buffer;
  const std::optional<TDataFormat> format =
      job.Program.Format.empty() ? std::nullopt : FormatFromWord(job.Program.Format);
  const TLoadResult loaded = LoadDataFile(job.Program.File, buffer, TLoadMode::Strict, format);
  if (loaded.Status != TLoadStatus::Loaded) {
    Error("image.file", job.Program.File + ": " + loaded.Message);
    return;
  }
  if (loaded.Empty || buffer.DataSize() == 0) {
    Error("image.file", job.Program.File + ": the file holds no data");
    return;
  }
  const std::uint32_t crc = BufferCrc(buffer.Data(), static_cast<std::size_t>(buffer.DataSize()));
  if (expected && crc != *expected) {
    Error("image.crc", job.Program.File + " has CRC-32 " + Crc32Text(crc) + ", the job expects " +
                           Crc32Text(*expected) +
                           ": the file is not the job's image; nothing was programmed");
    return;
  }
  job.ImageCrc = crc;
  job.Program.Production.ExpectCrc = Crc32Text(crc);
  job.Program.Production.ExpectCrcGiven = true;
}

void TJobReader::CheckSerial(TJob& job) {
  if (!TableLines.count("serial")) return;
  TProductionOptions& p = job.Program.Production;
  if (const toml::node* n = Get("serial.at")) {
    std::optional<std::uint32_t> at;
    if (n->is_integer()) {
      const std::int64_t v = *n->value<std::int64_t>();
      if (v >= 0 && v <= 0xFFFFFFF) at = static_cast<std::uint32_t>(v);
    } else {
      at = ParseHexText(*n->value<std::string>(), 7);
    }
    if (!at) {
      Error("serial.at", "a buffer offset, e.g. 0x1F0 or \"1F0h\"");
    } else {
      char text[16];
      std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(*at));
      p.SerialAt = text;
    }
  }
  if (const auto start = Integer("serial.start")) {
    if (*start < 0)
      Error("serial.start", "a serial number is not negative");
    else
      p.SerialNumber = std::to_string(*start);
  }
  if (const auto step = Integer("serial.step")) {
    if (*step < 1 || *step > 1000000000)
      Error("serial.step", "from 1 to 1000000000");
    else
      p.SerialStep = static_cast<std::uint64_t>(*step);
  }
  if (const auto width = Integer("serial.width")) {
    if (*width < 1 || *width > 20)
      Error("serial.width", "from 1 to 20 characters");
    else
      p.SerialWidth = static_cast<int>(*width);
  }
  if (const auto format = Text("serial.format")) {
    if (!ParseSerialFormat(*format))
      Error("serial.format",
            "'" + *format + "': dec-ascii, hex-ascii, u16le, u16be, u32le or u32be");
    else
      p.SerialFormat = *format;
  }
  if (const auto product = Text("serial.product")) {
    if (product->empty())
      Error("serial.product", "the value is empty");
    else
      p.Product = *product;
  }
  if (const auto file = Text("serial.file")) {
    if (file->empty())
      Error("serial.file", "the value is empty");
    else
      p.SerialFile = Resolve(*file);
  }
  if (Get("serial.file") && Get("log.db"))
    Error("serial.file", "and log.db: the numbers come from one of them (the database's pool "
                         "serves every station)");
  else if (Get("serial.product") && !Get("log.db"))
    Error("serial.product", "names a pool of the database: give log.db");
  else if (Get("serial.at") && !Get("serial.start") && !Get("serial.file") && !Get("log.db"))
    Error(TableLines["serial"], "serial",
          "the numbers come from serial.start, serial.file or the database of log.db");
}

void TJobReader::CheckLog(TJob& job) {
  TProductionOptions& p = job.Program.Production;
  if (const auto db = Text("log.db")) {
    // A file database's path is the job's; a server's address is as written.
    constexpr const char* Sqlite = "sqlite:";
    if (db->rfind(Sqlite, 0) == 0) {
      const std::string file = db->substr(std::string(Sqlite).size());
      if (file.empty())
        Error("log.db", "sqlite: needs the database file's path, e.g. \"sqlite:line.db\"");
      else
        p.Db = Sqlite + Resolve(file);
    } else if (db->rfind("postgresql://", 0) == 0 || db->rfind("postgres://", 0) == 0) {
      p.Db = *db;
    } else {
      Error("log.db", "'" + *db + "': expected sqlite:PATH or postgresql://USER@HOST/DB");
    }
  }
  if (const auto csv = Text("log.csv")) {
    if (csv->empty())
      Error("log.csv", "the value is empty");
    else
      p.Log = Resolve(*csv);
  }
}

void TJobReader::CheckModule(TJob& job) {
  if (const auto name = Text("module.name")) job.ModuleName = *name;
  if (const auto serial = Text("module.serial")) {
    if (!ParseHexText(*serial, 8))
      Error("module.serial", "'" + *serial +
                                 "': a module's serial number is up to eight "
                                 "hexadecimal digits, as kvprog-cli modules lists it");
    job.ModuleSerial = *serial;
  }
  if (Get("module.name") && Get("module.serial"))
    Error("module.serial", "and module.name: give one of them");
}

bool TJobReader::Read(TJob& job) {
  job = TJob();
  job.Path = Path;
  job.Name = fs::path(Path).stem().string();
  if (std::string why; !CheckInputPath("", Path, why)) {
    Errors.push_back(why);
    return false;
  }
  std::ifstream in(Path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  toml::table root;
  try {
    root = toml::parse(text.str(), Path);
  } catch (const toml::parse_error& e) {
    const auto& at = e.source().begin;
    Errors.push_back(Path + ":" + std::to_string(at.line) + ":" + std::to_string(at.column) + ": " +
                     std::string(e.description()));
    return false;
  }
  CheckKeys(root);
  if (const auto name = Text("job.name"); name && !name->empty()) job.Name = *name;
  CheckDevice(job);
  CheckImage(job);
  CheckLog(job);
  CheckSerial(job);
  CheckModule(job);
  // In the file's order, a missing table first.
  std::stable_sort(Found.begin(), Found.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [line, text] : Found)
    Errors.push_back(std::move(text));
  return Errors.empty();
}

} // namespace

std::string NearestKey(const std::string& key, const std::vector<std::string>& known) {
  // Levenshtein distance, case ignored.
  const auto distance = [](const std::string& a, const std::string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
      row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
      std::size_t diagonal = row[0];
      row[0] = i;
      for (std::size_t j = 1; j <= b.size(); ++j) {
        const std::size_t above = row[j];
        const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                          std::tolower(static_cast<unsigned char>(b[j - 1]));
        row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
        diagonal = above;
      }
    }
    return row[b.size()];
  };
  std::string best;
  std::size_t bestDistance = std::numeric_limits<std::size_t>::max();
  for (const std::string& k : known)
    if (const std::size_t d = distance(key, k); d < bestDistance) {
      best = k;
      bestDistance = d;
    }
  return best;
}

bool ReadJobFile(const std::string& path, TJob& job, std::vector<std::string>& errors) {
  return TJobReader(path, errors).Read(job);
}

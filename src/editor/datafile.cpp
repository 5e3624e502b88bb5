#include "editor/datafile.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "editor/binfile.h"
#include "editor/textrecords.h"
#include "editor/xhexedit.h"

namespace {

std::string LowerExtension(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

bool AllHex(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return textrecords::Hex.Value[static_cast<uint8_t>(c)] >= 0; });
}

} // namespace

TDataFormat FormatFromExtension(const std::string& path) {
  const std::string ext = LowerExtension(path);
  if (ext == ".hex" || ext == ".ihx" || ext == ".ihex" || ext == ".eep" || ext == ".a43")
    return dfIntelHex;
  if (ext == ".s19" || ext == ".s28" || ext == ".s37" || ext == ".mot" || ext == ".srec" ||
      ext == ".mhx")
    return dfSRecord;
  return dfBinary;
}

bool NameSaysBinary(const std::string& path) {
  const std::string ext = LowerExtension(path);
  return ext == ".bin" || ext == ".raw";
}

TDataFormat FormatFromContent(std::string_view head) {
  if (head.substr(0, 3) == "\xEF\xBB\xBF") head.remove_prefix(3);
  const size_t first = head.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return dfBinary;
  std::string_view line = head.substr(first);
  line = line.substr(0, line.find_first_of("\r\n"));
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
    line.remove_suffix(1);
  // ':' count(2) address(4) type(2) checksum(2) at the least.
  if (line.size() >= 11 && line[0] == ':' && AllHex(line.substr(1))) return dfIntelHex;
  // 'S' type count(2) address(4) checksum(2) at the least.
  if (line.size() >= 10 && line[0] == 'S' && line[1] >= '0' && line[1] <= '9' &&
      AllHex(line.substr(2)))
    return dfSRecord;
  return dfBinary;
}

std::optional<TDataFormat> FormatFromWord(const std::string& word) {
  if (word == "hex") return dfIntelHex;
  if (word == "srec") return dfSRecord;
  if (word == "raw") return dfBinary;
  return std::nullopt;
}

void MergeSpans(std::vector<TSpan>& spans) {
  std::sort(spans.begin(), spans.end(),
            [](const TSpan& a, const TSpan& b) { return a.Start < b.Start; });
  size_t kept = 0;
  for (const TSpan& span : spans) {
    if (span.End <= span.Start) continue;
    if (kept > 0 && span.Start <= spans[kept - 1].End)
      spans[kept - 1].End = std::max(spans[kept - 1].End, span.End);
    else
      spans[kept++] = span;
  }
  spans.resize(kept);
}

void FillOutsideSpans(uint8_t* data, size_t size, const std::vector<TSpan>& held,
                      const std::function<uint8_t(size_t)>& blank) {
  uint64_t at = 0;
  const auto fill = [&](uint64_t end) {
    for (; at < std::min<uint64_t>(end, size); ++at)
      data[at] = blank(static_cast<size_t>(at));
  };
  for (const TSpan& span : held) {
    fill(span.Start);
    at = std::max(at, span.End);
  }
  fill(size);
}

void FillOutsideSpans(uint8_t* data, size_t size, const std::vector<TSpan>& held, uint8_t blank) {
  uint64_t at = 0;
  for (const TSpan& span : held) {
    if (span.Start > at && at < size)
      std::memset(data + at, blank, std::min<uint64_t>(span.Start, size) - at);
    at = std::max(at, span.End);
  }
  if (at < size) std::memset(data + at, blank, size - at);
}

const char* FormatName(TDataFormat format) {
  switch (format) {
  case dfIntelHex:
    return "Intel HEX";
  case dfSRecord:
    return "S-record";
  case dfBinary:
    break;
  }
  return "binary";
}

TLoadResult LoadBinary(std::string_view bytes, const std::string& name, TXHexEdit& editor) {
  TLoadResult result;
  if (bytes.size() > static_cast<size_t>(MaxDataFileSize)) {
    result.Status = TLoadStatus::TooLarge;
    result.Message = "'" + name + "' is larger than the " + std::to_string(MaxDataFileSize) +
                     " bytes a buffer may hold";
    return result;
  }
  editor.NewData(name, static_cast<int32_t>(bytes.size()) - 1);
  if (!bytes.empty()) std::memcpy(editor.Data(), bytes.data(), bytes.size());
  editor.RefreshView();
  result.Empty = bytes.empty();
  if (!bytes.empty()) result.Held.push_back({0, bytes.size()});
  return result;
}

namespace {

// The first bytes of a file, enough for its first line; empty when it cannot be read.
std::string FileHead(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return {};
  std::ifstream in(path, std::ios::binary);
  std::string head(4096, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  return head;
}

} // namespace

TLoadResult LoadDataFile(const std::string& path, TXHexEdit& editor, TLoadMode mode,
                         std::optional<TDataFormat> forced) {
  TLoadResult result;
  TDataFormat format = FormatFromExtension(path);
  TDataFormat looksLike = dfBinary;
  if (forced) {
    format = *forced;
  } else if (mode == TLoadMode::Raw) {
    format = dfBinary;
  } else if (format == dfBinary) {
    // A toolchain's own extension (.ihx, none at all): the content decides;
    // a name that says raw bytes keeps them, with a warning.
    const TDataFormat content = FormatFromContent(FileHead(path));
    if (NameSaysBinary(path))
      looksLike = content;
    else
      format = content;
  }
  if (format != dfBinary) {
    // Text files are read in chunks, twice, never whole.
    std::error_code ec;
    std::ifstream in;
    if (!std::filesystem::is_directory(path, ec)) in.open(path, std::ios::binary);
    if (!in) {
      result.Status = TLoadStatus::IoError;
      result.Message = "Cannot open '" + path + "'";
      return result;
    }
    textrecords::TLineReader lines(in);
    result = format == dfIntelHex ? textrecords::LoadIntelHexLines(lines, path, editor)
                                  : textrecords::LoadSRecordLines(lines, path, editor);
    if (result.Status != TLoadStatus::Invalid || mode == TLoadMode::Strict) return result;
  }
  const TLoadResult refused = result;
  TFileContents file;
  bool tooLarge = false;
  if (!ReadWholeFile(path, file, result.Message, &tooLarge)) {
    result.Status = tooLarge ? TLoadStatus::TooLarge : TLoadStatus::IoError;
    result.Line = 0;
    return result;
  }
  result = LoadBinary(file.View(), path, editor);
  if (result.Status == TLoadStatus::Loaded && refused.Status == TLoadStatus::Invalid) {
    result.FellBackToRaw = true;
    result.Message = refused.Message;
    result.Line = refused.Line;
    result.LooksLike = refused.Format;
  } else if (result.Status == TLoadStatus::Loaded) {
    result.LooksLike = looksLike;
  }
  return result;
}

std::string RawFallbackText(const std::string& path, const TLoadResult& result) {
  const TDataFormat refused =
      result.LooksLike != dfBinary ? result.LooksLike : FormatFromExtension(path);
  return "'" + path + "' is not a valid " + FormatName(refused) + " file (" + result.Message +
         "); it was read as raw binary";
}

std::string LooksLikeText(const std::string& path, const TLoadResult& result) {
  return "'" + path + "' looks like an " + FormatName(result.LooksLike) +
         " file; it was read as raw binary";
}

bool SaveDataFile(const std::string& path, const uint8_t* data, size_t size, TDataFormat format,
                  std::string& error, uint64_t base, const std::string& backupPath) {
  std::string text;
  switch (format) {
  case dfIntelHex:
    text = FormatIntelHex(data, size, 16, base);
    break;
  case dfSRecord:
    text = FormatSRecords(data, size, std::filesystem::path(path).filename().string(), 16, base);
    break;
  case dfBinary:
    return WriteFileReplacing(path, data, size, backupPath, error);
  }
  return WriteFileReplacing(path, text.data(), text.size(), backupPath, error);
}

#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TXHexEdit;

// The data file formats a buffer is read from and written to.
enum TDataFormat : uint8_t { dfBinary, dfIntelHex, dfSRecord };

// By the lower-cased extension: ".hex", ".ihx", ".ihex", ".eep", ".a43" Intel
// HEX; ".s19", ".s28", ".s37", ".mot", ".srec", ".mhx" S-records; anything
// else raw binary.
TDataFormat FormatFromExtension(const std::string& path);
const char* FormatName(TDataFormat format); // "binary", "Intel HEX", "S-record"
// ".bin", ".raw": a name that says the file is raw bytes.
bool NameSaysBinary(const std::string& path);
// What the start of a file looks like: its first non-empty line a whole
// Intel HEX or S-record line (hex digits only after ':' or 'S' and the type).
// dfBinary for anything else.
TDataFormat FormatFromContent(std::string_view head);
// "hex", "srec", "raw" (the --format words); none for another word.
std::optional<TDataFormat> FormatFromWord(const std::string& word);

// Bytes from Start up to (not including) End.
struct TSpan {
  uint64_t Start = 0;
  uint64_t End = 0;
  bool operator==(const TSpan&) const = default;
};
// Sorted, with overlapping and touching spans joined.
void MergeSpans(std::vector<TSpan>& spans);
// Every byte of data[0, size) that no span holds gets blank(offset).
void FillOutsideSpans(uint8_t* data, size_t size, const std::vector<TSpan>& held,
                      const std::function<uint8_t(size_t)>& blank);
void FillOutsideSpans(uint8_t* data, size_t size, const std::vector<TSpan>& held, uint8_t blank);

enum class TLoadStatus {
  Loaded,          // the buffer holds the file
  Invalid,         // a record was invalid (first character, type, checksum); Message says which
  ConversionError, // a field was not hex or a line too short; Message says which
  TooLarge,        // the data reach beyond MaxDataFileSize; Message says so
  IoError          // the file could not be read; Message says why
};

// What LoadDataFile does with a text file (.hex, S-records) that does not parse.
enum class TLoadMode {
  Fallback, // reads it as raw binary instead, as a programmer page opens files
  Strict,   // refuses it: Invalid, with the line and what is wrong
  Raw       // reads every file as raw binary, whatever its extension
};

struct TLoadResult {
  TLoadStatus Status = TLoadStatus::Loaded;
  // Unless Loaded: what went wrong, for a record with its line first
  // ("line 12: checksum error"). Loaded with FellBackToRaw: why the text
  // reader refused the file.
  std::string Message;
  TDataFormat Format = dfBinary; // the reader that produced (or refused) the buffer
  int Line = 0;                  // the line (from 1) of the record at fault, 0 when none
  bool FellBackToRaw = false;    // a text file that did not parse was read as raw binary
  bool Empty = false;            // loaded, but no data: an empty file, or no data record
  // The addresses the file holds data for (merged); the bytes in between are
  // not the file's. A raw file holds all of its bytes.
  std::vector<TSpan> Held;
  // A file named as raw bytes whose content is a record file: read raw, and
  // this says what it looks like.
  TDataFormat LooksLike = dfBinary;
};

// Text readers, two passes over the lines: the first checks every record and
// finds the extent (the highest address written + 1), the second stores the
// bytes into NewData(name, extent - 1). The buffer always starts at address
// 0 and bytes no record covers are FFh, erased memory. Unless the result
// is Loaded, the editor is untouched. A UTF-8 byte-order mark is skipped;
// lines end at CR LF, LF or CR; empty lines are skipped; end records do not
// stop the reading.
TLoadResult LoadIntelHex(std::string_view text, const std::string& name, TXHexEdit& editor);
TLoadResult LoadSRecords(std::string_view text, const std::string& name, TXHexEdit& editor);
// Raw bytes from offset 0; caret to 0, FileName := name, Modified := false.
TLoadResult LoadBinary(std::string_view bytes, const std::string& name, TXHexEdit& editor);

// Reads a file with the reader its extension selects, or its content where
// the extension names no record format (".ihx" from one tool, no extension
// from another); a file named ".bin" stays raw, with LooksLike set when its
// content is a record file. `format` forces a reader. A text file with an
// invalid record is read as raw binary instead (Fallback), refused (Strict),
// or every file is read as raw binary (Raw).
TLoadResult LoadDataFile(const std::string& path, TXHexEdit& editor,
                         TLoadMode mode = TLoadMode::Fallback,
                         std::optional<TDataFormat> format = std::nullopt);

// The warning for a file named as raw bytes that looks like a record file:
// "'a.bin' looks like an Intel HEX file; it was read as raw binary".
std::string LooksLikeText(const std::string& path, const TLoadResult& result);

// The warning for a file that fell back to raw binary: "'a.hex' is not a
// valid Intel HEX file (line 12: checksum error); it was read as raw binary".
std::string RawFallbackText(const std::string& path, const TLoadResult& result);

// Writers. Intel HEX: data records of bytesPerRecord bytes, never crossing a
// 64 KiB boundary, with extended linear address records (04) when the data
// pass 64 KiB, then the end record. S-records: S0 header, S1/S2/S3 data by
// the address width the size needs, then the matching S9/S8/S7. Lines end
// with CR LF. The first byte is at address `base` (a range read from the
// middle of a part keeps its addresses).
std::string FormatIntelHex(const uint8_t* data, size_t size, int bytesPerRecord = 16,
                           uint64_t base = 0);
std::string FormatSRecords(const uint8_t* data, size_t size, std::string_view header,
                           int bytesPerRecord = 16, uint64_t base = 0);

// Writes the bytes in the given format, replacing `path` safely (see
// WriteFileReplacing, which keeps the old file as `backupPath` when one is
// given); false with a reason in `error`. Record files put the first byte at
// `base`; a raw file holds the bytes only. The one writer of the command line
// and the programmer page.
bool SaveDataFile(const std::string& path, const uint8_t* data, size_t size, TDataFormat format,
                  std::string& error, uint64_t base = 0, const std::string& backupPath = "");

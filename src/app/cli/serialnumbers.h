#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// How a serial number is laid out in the buffer.
enum class TSerialFormat { DecAscii, HexAscii, U16Le, U16Be, U32Le, U32Be };

// "dec-ascii", "hex-ascii", "u16le", "u16be", "u32le", "u32be" (any case).
std::optional<TSerialFormat> ParseSerialFormat(const std::string& name);
// Bytes the number takes: the binary formats their width, the text formats
// `textWidth` characters.
int SerialBytes(TSerialFormat format, int textWidth);
// The number's bytes; the text formats are zero-padded, hexadecimal in upper
// case. False with the reason when it does not fit.
bool EncodeSerial(std::uint64_t number, TSerialFormat format, int textWidth,
                  std::vector<std::uint8_t>& bytes, std::string& error);

// A whole number as an option gives it: decimal, or hexadecimal after "0x".
std::optional<std::uint64_t> ParseSerialNumber(const std::string& text);

// The serial-number file that the processes of a production line share. It
// holds the next new number on its first line and, on a second line, the
// numbers of failed parts, handed out again before any new one. A number is
// taken out of the file before its part is programmed (so no other process can
// get it while this one programs) and put back if the part fails; a process
// that dies in between loses its number rather than ever giving one out twice.
// Every change happens under an exclusive lock on FILE.lock and replaces the
// file by a rename, so a reader never sees half a file.
class TSerialFile {
public:
  explicit TSerialFile(std::string path) : Path(std::move(path)) {}

  // Reads the file without changing it: false with the reason when it exists
  // but is not a serial-number file or cannot be read, or when its folder
  // cannot take the new file.
  bool Check(std::string& error) const;
  // Takes a number: the lowest given back, else the next new one (and the next
  // new one moves on by `step`). A missing file starts at `start`; without it,
  // a missing file is an error.
  bool Take(std::optional<std::uint64_t> start, std::uint64_t step, std::uint64_t& number,
            std::string& error);
  // Gives a number back for the next part (`step` as it was taken).
  bool GiveBack(std::uint64_t number, std::uint64_t step, std::string& error);

  const std::string& FilePath() const { return Path; }

private:
  struct TState {
    std::uint64_t Next = 0;
    std::vector<std::uint64_t> Returned; // ascending
  };
  // Reads the state; `exists` false when there is no file yet.
  bool Read(TState& state, bool& exists, std::string& error) const;
  bool Write(const TState& state, std::string& error) const;

  std::string Path;
};

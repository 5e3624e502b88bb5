#include "serialnumbers.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "shell/textcase.h"

namespace {

struct TFormatName {
  const char* Name;
  TSerialFormat Format;
};
constexpr TFormatName FormatNames[] = {
    {"dec-ascii", TSerialFormat::DecAscii}, {"hex-ascii", TSerialFormat::HexAscii},
    {"u16le", TSerialFormat::U16Le},        {"u16be", TSerialFormat::U16Be},
    {"u32le", TSerialFormat::U32Le},        {"u32be", TSerialFormat::U32Be},
};

std::string SystemError() {
  return std::strerror(errno);
}

// An exclusive lock on FILE.lock for as long as it lives. The lock sits on a
// file of its own because the serial file itself is replaced by a rename.
class TFileLock {
public:
  explicit TFileLock(const std::string& path) {
    Fd = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (Fd < 0) {
      Error = path + ".lock: " + SystemError();
      return;
    }
    while (::flock(Fd, LOCK_EX) != 0)
      if (errno != EINTR) {
        Error = path + ".lock: " + SystemError();
        ::close(Fd);
        Fd = -1;
        return;
      }
  }
  ~TFileLock() {
    if (Fd >= 0) ::close(Fd); // closing lets the lock go
  }
  TFileLock(const TFileLock&) = delete;
  TFileLock& operator=(const TFileLock&) = delete;
  bool Held() const { return Fd >= 0; }
  std::string Error;

private:
  int Fd = -1;
};

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

} // namespace

std::optional<TSerialFormat> ParseSerialFormat(const std::string& name) {
  for (const TFormatName& f : FormatNames)
    if (SameText(name, f.Name)) return f.Format;
  return std::nullopt;
}

int SerialBytes(TSerialFormat format, int textWidth) {
  switch (format) {
  case TSerialFormat::U16Le:
  case TSerialFormat::U16Be:
    return 2;
  case TSerialFormat::U32Le:
  case TSerialFormat::U32Be:
    return 4;
  case TSerialFormat::DecAscii:
  case TSerialFormat::HexAscii:
    break;
  }
  return textWidth;
}

bool EncodeSerial(std::uint64_t number, TSerialFormat format, int textWidth,
                  std::vector<std::uint8_t>& bytes, std::string& error) {
  bytes.clear();
  const bool text = format == TSerialFormat::DecAscii || format == TSerialFormat::HexAscii;
  if (text) {
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, number,
                                         format == TSerialFormat::HexAscii ? 16 : 10);
    std::string s(digits, end);
    std::transform(s.begin(), s.end(), s.begin(), [](char c) {
      return static_cast<char>(c >= 'a' && c <= 'f' ? c - 'a' + 'A' : c);
    });
    if (static_cast<int>(s.size()) > textWidth) {
      error = "serial number " + std::to_string(number) + " needs " + std::to_string(s.size()) +
              " characters; --serial-width is " + std::to_string(textWidth);
      return false;
    }
    s.insert(0, static_cast<std::size_t>(textWidth) - s.size(), '0');
    bytes.assign(s.begin(), s.end());
    return true;
  }
  const int width = SerialBytes(format, textWidth);
  const std::uint64_t limit = width == 2 ? 0xFFFFu : 0xFFFFFFFFu;
  if (number > limit) {
    error = "serial number " + std::to_string(number) + " does not fit in " +
            std::to_string(width * 8) + " bits";
    return false;
  }
  const bool bigEndian = format == TSerialFormat::U16Be || format == TSerialFormat::U32Be;
  for (int i = 0; i < width; ++i) {
    const int shift = 8 * (bigEndian ? width - 1 - i : i);
    bytes.push_back(static_cast<std::uint8_t>(number >> shift));
  }
  return true;
}

std::optional<std::uint64_t> ParseSerialNumber(const std::string& text) {
  std::string_view s = text;
  int base = 10;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    s.remove_prefix(2);
    base = 16;
  }
  if (s.empty()) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, base);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

bool TSerialFile::Read(TState& state, bool& exists, std::string& error) const {
  std::error_code ec;
  exists = std::filesystem::exists(Path, ec);
  if (!exists) return true;
  std::ifstream in(Path);
  if (!in) {
    error = Path + ": cannot be read";
    return false;
  }
  std::vector<std::uint64_t> numbers;
  std::string word;
  while (in >> word) {
    std::uint64_t n = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), n);
    if (ec != std::errc() || end != word.data() + word.size()) {
      error = Path + ": '" + word +
              "' is no serial number (the file holds the next number, then the numbers of "
              "failed parts, in decimal)";
      return false;
    }
    numbers.push_back(n);
  }
  if (numbers.empty()) {
    error = Path + ": empty; it should hold the next serial number";
    return false;
  }
  state.Next = numbers.front();
  state.Returned.assign(numbers.begin() + 1, numbers.end());
  std::sort(state.Returned.begin(), state.Returned.end());
  state.Returned.erase(std::unique(state.Returned.begin(), state.Returned.end()),
                       state.Returned.end());
  return true;
}

bool TSerialFile::Write(const TState& state, std::string& error) const {
  std::ostringstream text;
  text << state.Next << "\n";
  for (std::size_t i = 0; i < state.Returned.size(); ++i)
    text << (i ? " " : "") << state.Returned[i] << (i + 1 == state.Returned.size() ? "\n" : "");
  // A new file beside the old one, on the disk before it takes the old one's name.
  const std::string temp = Path + ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = temp + ": " + SystemError();
    return false;
  }
  const bool written = WriteAll(fd, text.str()) && ::fsync(fd) == 0;
  const std::string why = written ? std::string() : SystemError();
  ::close(fd);
  if (!written || ::rename(temp.c_str(), Path.c_str()) != 0) {
    error = Path + ": cannot be written: " + (written ? SystemError() : why);
    ::unlink(temp.c_str());
    return false;
  }
  // The rename itself reaches the disk with the folder.
  std::filesystem::path folder = std::filesystem::path(Path).parent_path();
  if (folder.empty()) folder = ".";
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

bool TSerialFile::Check(std::string& error) const {
  TState state;
  bool exists = false;
  if (!Read(state, exists, error)) return false;
  // The file is replaced beside itself and locked through a file beside it.
  std::filesystem::path folder = std::filesystem::path(Path).parent_path();
  if (folder.empty()) folder = ".";
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    error = Path + ": its folder cannot be written (" + SystemError() + ")";
    return false;
  }
  return true;
}

bool TSerialFile::Take(std::optional<std::uint64_t> start, std::uint64_t step,
                       std::uint64_t& number, std::string& error) {
  TFileLock lock(Path);
  if (!lock.Held()) {
    error = lock.Error;
    return false;
  }
  TState state;
  bool exists = false;
  if (!Read(state, exists, error)) return false;
  if (!exists) {
    if (!start) {
      error = Path + ": no such file; --serial-number gives the first number";
      return false;
    }
    state.Next = *start;
  }
  if (!state.Returned.empty()) {
    number = state.Returned.front();
    state.Returned.erase(state.Returned.begin());
  } else {
    if (state.Next > std::numeric_limits<std::uint64_t>::max() - step) {
      error = Path + ": the serial numbers have run out";
      return false;
    }
    number = state.Next;
    state.Next += step;
  }
  return Write(state, error);
}

bool TSerialFile::GiveBack(std::uint64_t number, std::uint64_t step, std::string& error) {
  TFileLock lock(Path);
  if (!lock.Held()) {
    error = lock.Error;
    return false;
  }
  TState state;
  bool exists = false;
  if (!Read(state, exists, error)) return false;
  if (!exists) {
    // Someone took the file away meanwhile: the number starts it again.
    state.Next = number;
  } else if (number + step == state.Next) {
    // The last number handed out: the file reads as before it was taken.
    state.Next = number;
  } else if (!std::binary_search(state.Returned.begin(), state.Returned.end(), number)) {
    state.Returned.insert(std::upper_bound(state.Returned.begin(), state.Returned.end(), number),
                          number);
  }
  return Write(state, error);
}

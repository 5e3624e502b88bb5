#include "oplog.h"

#include "cliinterrupt.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "editor/crc32.h"

namespace {

// RFC 4180: a field with a comma, a quote or a line break goes in quotes,
// its quotes doubled.
std::string Field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

} // namespace

const char* const TOpLog::Header = "time,module,device,operation,result,errors,crc32,serial,exit\n";

TOpLog::~TOpLog() {
  if (Fd >= 0) ::close(Fd);
}

std::string TOpLog::IsoTime(std::time_t time) {
  std::tm utc{};
  gmtime_r(&time, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

std::string TOpLog::Line(const TOpLogEntry& e) {
  std::string line = IsoTime(e.Time);
  line += ',' + Field(e.Module);
  line += ',' + Field(e.Device);
  line += ',' + Field(e.Operation);
  line += ',' + Field(e.Result);
  line += ',' + std::to_string(e.Errors);
  line += ',' + (e.Crc ? Crc32Text(*e.Crc) : std::string());
  line += ',' + (e.Serial ? std::to_string(*e.Serial) : std::string());
  // A stopped line says so in words; a script reads "interrupted", not 130.
  line += ',' + (e.Exit == ExitInterrupted ? std::string("interrupted") : std::to_string(e.Exit));
  return line + '\n';
}

bool TOpLog::Open(const std::string& path, std::string& error) {
  Path = path;
  Fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (Fd < 0) {
    error = "--log " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(Fd, &st) == 0 && !S_ISREG(st.st_mode)) {
    error = "--log " + path + ": not a file";
    ::close(Fd);
    Fd = -1;
    return false;
  }
  return true;
}

bool TOpLog::Append(const TOpLogEntry& entry, std::string& error) {
  if (Fd < 0) return false;
  while (::flock(Fd, LOCK_EX) != 0)
    if (errno != EINTR) break; // without the lock a second header is the worst case
  struct stat st {};
  std::string text = Line(entry);
  if (::fstat(Fd, &st) == 0 && st.st_size == 0) text = Header + text;
  // One write: with O_APPEND the line lands whole after whatever is there.
  const ssize_t n = ::write(Fd, text.data(), text.size());
  bool ok = n == static_cast<ssize_t>(text.size());
  if (!ok)
    error = "--log " + Path + ": " + (n < 0 ? std::strerror(errno) : "the line was cut short");
  else if (::fdatasync(Fd) != 0) {
    ok = false;
    error = "--log " + Path + ": " + std::strerror(errno);
  }
  ::flock(Fd, LOCK_UN);
  return ok;
}

#include "clipaths.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {
std::string Named(const std::string& option, const std::string& path) {
  return option.empty() ? path : option + " " + path;
}
} // namespace

bool CheckInputPath(const std::string& option, const std::string& path, std::string& error) {
  if (path == "-") {
    error = Named(option, path) + ": standard input is not read; name a file";
    return false;
  }
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (ec || !fs::exists(status)) {
    error = Named(option, path) + ": no such file";
    return false;
  }
  if (fs::is_directory(status)) {
    error = Named(option, path) + ": is a folder, not a file";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = Named(option, path) + ": cannot be read";
    return false;
  }
  return true;
}

bool CheckOutputPath(const std::string& option, const std::string& path, std::string& error) {
  if (path == "-") {
    error =
        Named(option, path) + ": standard output carries the message lines; name a file to write";
    return false;
  }
  std::error_code ec;
  const bool existed = fs::exists(path, ec);
  if (existed && fs::is_directory(path, ec)) {
    error = Named(option, path) + ": is a folder";
    return false;
  }
  if (existed) {
    // Opened for appending, so nothing of it is lost here.
    std::ofstream probe(path, std::ios::binary | std::ios::app);
    if (!probe) {
      error = Named(option, path) + ": cannot be written";
      return false;
    }
    return true;
  }
  // A new file is not made here: made and removed again, it could take with it
  // the file another process of the line makes meanwhile (the log, the
  // database) and all it writes there. A file of this process's own in its
  // folder says whether it can be made.
  fs::path folder = fs::path(path).parent_path();
  if (folder.empty()) folder = ".";
  const fs::path probe = folder / (".kvprog-cli-probe-" + std::to_string(::getpid()));
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  // One left by a killed process of the same number was made there all the same.
  if (fd < 0 && errno != EEXIST) {
    error = Named(option, path) + ": cannot be written (" +
            (fs::is_directory(folder, ec) ? "its folder cannot be written" : "no such folder") +
            ")";
    return false;
  }
  if (fd >= 0) {
    ::close(fd);
    ::unlink(probe.c_str());
  }
  return true;
}

#include "clipaths.h"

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
  {
    // An existing file is opened for appending, so nothing of it is lost here.
    std::ofstream probe(path, std::ios::binary | std::ios::app);
    if (!probe) {
      error = Named(option, path) + ": cannot be written";
      return false;
    }
  }
  if (!existed) fs::remove(path, ec);
  return true;
}

#pragma once

// A job file (.kvjob, TOML): everything a production run of `program` fixes,
// the device, its panel, the image and its CRC-32, the serial numbers and
// where the numbers and the log go, read into the options the program command
// fills. Paths in it are relative to the job file's folder.

#include <cstdint>
#include <string>
#include <vector>

#include "deviceop.h"

struct TJob {
  std::string Path; // the job file as given
  std::string Name; // [job] name, else the file's name
  TDeviceOpOptions Program;
  std::string ModuleName;   // [module] name
  std::string ModuleSerial; // [module] serial
  std::uint32_t ImageCrc = 0;
};

// Reads and checks the job file: its syntax, its keys and their types, the
// values (the device and its panel's options, the image's CRC-32 against the
// file). False with every problem found, one a line, each "FILE:LINE: key: why".
bool ReadJobFile(const std::string& path, TJob& job, std::vector<std::string>& errors);

// The known key nearest to `key` (edit distance), for "did you mean".
std::string NearestKey(const std::string& key, const std::vector<std::string>& known);

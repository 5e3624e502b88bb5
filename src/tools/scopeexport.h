#pragma once

#include <string>

#include "tools/stripraster.h"
#include "tools/waveform.h"

// A capture as text: "Time (s),Voltage (V)" and one line per sample.
std::string ScopeCsv(const TWaveForm& w, int count = -1); // the first `count` samples (-1: all)
// An RGB image as PNG bytes (uncompressed deflate blocks).
std::string PngBytes(const TRgbImage& img);
// Writes through a temporary file renamed into place, so a failed write
// leaves an existing file as it was. False with a reason.
bool WriteFileSafely(const std::string& path, const std::string& bytes, std::string& error);

#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One channel of a scope page: its strip and the samples from the trigger on.
class TWaveForm {
public:
  std::string Name;
  int Width = 100, Height = 40, Top = 0; // pixels
  std::uint32_t Color = 0xFF0000;        // COLORREF order (0x00BBGGRR): blue
  std::uint32_t Background = 0xFFFFFF;
  std::vector<std::uint16_t> Samples;
  std::int64_t Period = 0;      // ps
  std::int64_t Duration = 0;    // ps, Period x SampleCount
  std::int32_t Range = 5000000; // microvolts over the strip's height
  std::int32_t Offset = 0;      // microvolts at the strip's bottom edge

  std::int32_t SampleCount() const { return static_cast<std::int32_t>(Samples.size()); }
};

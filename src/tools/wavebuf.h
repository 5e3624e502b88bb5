#pragma once

#include <cstdint>
#include <vector>

// The raw sample buffer of a channel list: one endpoint-2 block.
class TWaveBuf {
public:
  explicit TWaveBuf(std::int32_t count = 2048) { SetCount(count); }

  std::int32_t Count() const { return static_cast<std::int32_t>(Samples.size()); }
  // Never negative; new samples start at 0, kept ones keep their values.
  void SetCount(std::int32_t count) { Samples.resize(count > 0 ? count : 0, 0); }

  std::vector<std::uint16_t> Samples;
};

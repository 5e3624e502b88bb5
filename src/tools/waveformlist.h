#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "tools/wavebuf.h"
#include "tools/waveform.h"

enum class TTriggerMode : std::uint8_t { None = 0, Single = 1, Auto = 2 };
enum class TTriggerEdge : std::uint8_t { Rising = 0, Falling = 1 };

// Index of the first sample that crosses the threshold on the edge, or the
// block's length when none does; 0 in None mode.
std::int32_t FindTrigger(const std::vector<std::uint16_t>& s, std::int32_t count,
                         std::int16_t threshold, TTriggerEdge edge, std::uint8_t mode);

// The channels of one scope page, in display order; channel 0 receives the
// acquired samples.
class TWaveFormList {
public:
  TWaveFormList();

  int Count() const { return static_cast<int>(Channels.size()); }
  TWaveForm& operator[](int i) { return *Channels[i]; }
  const TWaveForm& operator[](int i) const { return *Channels[i]; }

  // Appends "Channel" + the next number at the bottom.
  TWaveForm& Add();
  // Removes a channel; numbers are never reused. False for a bad index.
  bool Delete(int index);
  // Sets every strip's width (the drawing area's).
  void SetWidth(int width);
  // Restacks the strips from their heights (after a row was resized).
  void Restack();

  int Width() const { return ListWidth; }
  int TotalHeight() const { return Height; }
  std::int64_t LongestDuration() const { return Longest; }
  void SetLongestDuration(std::int64_t d) { Longest = d; }

  // Puts the raw block into channel 0 from its trigger point on.
  void ProcessBlock(std::int16_t threshold, TTriggerEdge edge, std::uint8_t mode,
                    std::int64_t period);

  // Index of the channel whose strip holds row y, or -1.
  int ChannelAt(int y) const;

  TWaveBuf Buf{2048};
  // Samples of the last block that were measured from the trigger point on;
  // the rest of channel 0 is padding for the display (0: nothing triggered).
  std::int32_t MeasuredCount = 0;

private:
  std::vector<std::unique_ptr<TWaveForm>> Channels;
  int ListWidth = 100;
  int Height = 0;
  int NextNumber = 1;
  std::int64_t Longest = 0;
};

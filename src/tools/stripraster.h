#pragma once

#include <cstdint>
#include <vector>

#include "tools/waveform.h"

// An RGB image, three bytes a pixel, rows top first.
struct TRgbImage {
  int Width = 0, Height = 0;
  std::vector<std::uint8_t> Pixels;
  void Set(int x, int y, std::uint32_t colorRef);
  std::uint32_t At(int x, int y) const; // COLORREF order
};

// The polyline of a channel's trace over the view [start, start + span) on a
// strip of width w: one point per sample from the first one shown.
struct TTracePoint {
  int X, Y;
};
std::vector<TTracePoint> TracePoints(const TWaveForm& w, std::int64_t start, std::int64_t span,
                                     int width);

// The strip as the page draws it: background, grey zero line along the
// bottom row, the trace in the channel colour.
TRgbImage RenderStrip(const TWaveForm& w, std::int64_t start, std::int64_t span);

#include "tools/stripraster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "tools/scopeunits.h"

void TRgbImage::Set(int x, int y, std::uint32_t c) {
  if (x < 0 || y < 0 || x >= Width || y >= Height) return;
  std::uint8_t* p = &Pixels[(static_cast<std::size_t>(y) * Width + x) * 3];
  p[0] = static_cast<std::uint8_t>(c);       // red
  p[1] = static_cast<std::uint8_t>(c >> 8);  // green
  p[2] = static_cast<std::uint8_t>(c >> 16); // blue
}

std::uint32_t TRgbImage::At(int x, int y) const {
  const std::uint8_t* p = &Pixels[(static_cast<std::size_t>(y) * Width + x) * 3];
  return static_cast<std::uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
}

namespace {
constexpr double FarPixels = 1 << 24;
} // namespace

std::vector<TTracePoint> TracePoints(const TWaveForm& w, std::int64_t start, std::int64_t span,
                                     int width) {
  std::vector<TTracePoint> points;
  if (w.SampleCount() == 0 || w.Period <= 0 || span <= 0 || w.Range == 0) return points;
  const std::int64_t first = RoundEven(static_cast<double>(start) / static_cast<double>(w.Period));
  if (first >= w.SampleCount()) return points;
  const int h = w.Height;
  const std::int64_t y0 = RoundEven(h + static_cast<double>(w.Offset) * h / w.Range);
  const double k = h * MicrovoltsPerCount / w.Range;
  for (std::int64_t i = first < 0 ? 0 : first; i < w.SampleCount(); ++i) {
    const double x = static_cast<double>(i - first) * (width - 1) * static_cast<double>(w.Period) /
                     static_cast<double>(span);
    // Far beyond the strip the line only leaves it; stop there.
    if (x > 4.0 * width + 4) break;
    // Far above or below the strip a point only steers the line out of it
    // (a tiny range or a wild sample): it stays within reach of an int.
    const double y = static_cast<double>(y0) - static_cast<double>(RoundEven(w.Samples[i] * k));
    points.push_back(
        {static_cast<int>(RoundEven(x)), static_cast<int>(std::clamp(y, -FarPixels, FarPixels))});
  }
  return points;
}

namespace {

bool Inside(const TRgbImage& img, TTracePoint p) {
  return p.X >= 0 && p.Y >= 0 && p.X < img.Width && p.Y < img.Height;
}

// Cuts the segment to the image and a pixel around it (Liang-Barsky), so
// that a point far outside costs no walk through pixels nobody sees; an end
// inside stays as it is. False when the segment misses the image.
bool Clip(const TRgbImage& img, TTracePoint& a, TTracePoint& b) {
  if (Inside(img, a) && Inside(img, b)) return true;
  const double x0 = a.X, y0 = a.Y, dx = static_cast<double>(b.X) - a.X,
               dy = static_cast<double>(b.Y) - a.Y;
  double t0 = 0, t1 = 1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 + 1, img.Width - x0, y0 + 1, img.Height - y0};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  if (!Inside(img, a))
    a = {static_cast<int>(std::lround(x0 + t0 * dx)), static_cast<int>(std::lround(y0 + t0 * dy))};
  if (!Inside(img, b))
    b = {static_cast<int>(std::lround(x0 + t1 * dx)), static_cast<int>(std::lround(y0 + t1 * dy))};
  return true;
}

void Line(TRgbImage& img, TTracePoint a, TTracePoint b, std::uint32_t c) {
  if (!Clip(img, a, b)) return;
  const int dx = std::abs(b.X - a.X), sx = a.X < b.X ? 1 : -1;
  const int dy = -std::abs(b.Y - a.Y), sy = a.Y < b.Y ? 1 : -1;
  int err = dx + dy;
  while (true) {
    img.Set(a.X, a.Y, c);
    if (a.X == b.X && a.Y == b.Y) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      a.X += sx;
    }
    if (e2 <= dx) {
      err += dx;
      a.Y += sy;
    }
  }
}

} // namespace

TRgbImage RenderStrip(const TWaveForm& w, std::int64_t start, std::int64_t span) {
  TRgbImage img;
  img.Width = w.Width > 0 ? w.Width : 1;
  img.Height = w.Height > 0 ? w.Height : 1;
  img.Pixels.resize(static_cast<std::size_t>(img.Width) * img.Height * 3);
  for (int y = 0; y < img.Height; ++y)
    for (int x = 0; x < img.Width; ++x)
      img.Set(x, y, w.Background);
  for (int x = 0; x < img.Width; ++x)
    img.Set(x, img.Height - 1, 0xC0C0C0);
  const auto points = TracePoints(w, start, span, img.Width);
  for (std::size_t i = 1; i < points.size(); ++i)
    Line(img, points[i - 1], points[i], w.Color);
  if (points.size() == 1) img.Set(points[0].X, points[0].Y, w.Color);
  return img;
}

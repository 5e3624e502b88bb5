#include "devices/fileplace.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "devices/devbase.h"

namespace {

struct TPiece {
  std::uint64_t From; // file address
  std::uint64_t To;   // buffer offset
  std::uint64_t Count;
};

std::string LeftOutText(std::uint64_t from, std::uint64_t end, const char* where) {
  char text[48];
  std::snprintf(text, sizeof text, "%llXh-%llXh: ", static_cast<unsigned long long>(from),
                static_cast<unsigned long long>(end - 1));
  return text + std::string(where);
}

} // namespace

TPlacedFile PlaceFile(const TDevice* device, const std::uint8_t* data, std::size_t size,
                      const std::vector<TSpan>& held) {
  std::vector<TDevice::TFileWindow> windows;
  if (device) windows = device->FileWindows();
  std::sort(windows.begin(), windows.end(),
            [](const auto& a, const auto& b) { return a.File < b.File; });
  std::vector<TPiece> pieces;
  std::vector<std::string> leftOut;
  for (TSpan span : held) {
    span.End = std::min<std::uint64_t>(span.End, size);
    std::uint64_t at = span.Start;
    for (const TDevice::TFileWindow& w : windows) {
      if (at >= span.End) break;
      const std::uint64_t wEnd = w.File + w.Size;
      if (wEnd <= at || w.File >= span.End) continue;
      if (at < w.File) {
        pieces.push_back({at, at, w.File - at});
        at = w.File;
      }
      const std::uint64_t end = std::min(span.End, wEnd);
      if (w.Elsewhere)
        leftOut.push_back(LeftOutText(at, end, w.Elsewhere));
      else
        pieces.push_back({at, static_cast<std::uint64_t>(w.Buffer) + (at - w.File), end - at});
      at = end;
    }
    if (at < span.End) pieces.push_back({at, at, span.End - at});
  }
  TPlacedFile placed;
  std::uint64_t extent = 0;
  for (const TPiece& p : pieces) {
    extent = std::max(extent, p.To + p.Count);
    placed.Held.push_back({p.To, p.To + p.Count});
  }
  placed.Bytes.resize(static_cast<std::size_t>(extent));
  for (std::size_t o = 0; o < placed.Bytes.size(); ++o)
    placed.Bytes[o] = device ? device->BlankByte(static_cast<int>(o)) : 0xFF;
  for (const TPiece& p : pieces)
    std::memcpy(placed.Bytes.data() + p.To, data + p.From, static_cast<std::size_t>(p.Count));
  MergeSpans(placed.Held);
  placed.LeftOut = std::move(leftOut);
  return placed;
}

std::uint64_t FileAddressOf(const TDevice* device, int start, int end) {
  if (!device || start < 0 || end < start) return static_cast<std::uint64_t>(std::max(start, 0));
  for (const TDevice::TFileWindow& w : device->FileWindows())
    if (w.Output && start >= w.Buffer && static_cast<std::uint64_t>(end - w.Buffer) < w.Size)
      return w.File + static_cast<std::uint64_t>(start - w.Buffer);
  return static_cast<std::uint64_t>(start);
}

bool SpansCover(const std::vector<TSpan>& spans, std::uint64_t start, std::uint64_t end) {
  for (const TSpan& s : spans)
    if (s.Start <= start && start < s.End) {
      if (s.End > end) return true;
      start = s.End;
    }
  return false;
}

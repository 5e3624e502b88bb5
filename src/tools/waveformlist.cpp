#include "tools/waveformlist.h"

#include <algorithm>
#include <limits>

std::int32_t FindTrigger(const std::vector<std::uint16_t>& s, std::int32_t count,
                         std::int16_t threshold, TTriggerEdge edge, std::uint8_t mode) {
  if (mode != 1 && mode != 2) return 0;
  const int t = threshold;
  for (std::int32_t k = 0; k < count; ++k) {
    const int prev = s[k == 0 ? 0 : k - 1];
    const int cur = s[k];
    if (edge == TTriggerEdge::Rising ? (prev <= t && cur >= t) : (cur <= t && prev >= t)) return k;
  }
  return count;
}

TWaveFormList::TWaveFormList() = default;

TWaveForm& TWaveFormList::Add() {
  auto w = std::make_unique<TWaveForm>();
  w->Name = "Channel" + std::to_string(NextNumber++);
  w->Width = ListWidth;
  w->Top = Height;
  Height += w->Height;
  Channels.push_back(std::move(w));
  return *Channels.back();
}

bool TWaveFormList::Delete(int index) {
  if (index < 0 || index >= Count()) return false;
  Channels.erase(Channels.begin() + index);
  Restack();
  return true;
}

void TWaveFormList::SetWidth(int width) {
  ListWidth = width;
  for (auto& c : Channels)
    c->Width = width;
}

void TWaveFormList::Restack() {
  Height = 0;
  for (auto& c : Channels) {
    c->Top = Height;
    Height += c->Height;
  }
}

void TWaveFormList::ProcessBlock(std::int16_t threshold, TTriggerEdge edge, std::uint8_t mode,
                                 std::int64_t period) {
  if (Channels.empty()) return;
  TWaveForm& ch = *Channels[0];
  const std::int32_t n = Buf.Count();
  ch.Samples.assign(static_cast<std::size_t>(n), 0);
  ch.Period = period;
  ch.Duration = period * n;
  Longest = std::max(Longest, ch.Duration);
  const std::int32_t start = FindTrigger(Buf.Samples, n, threshold, edge, mode);
  std::copy(Buf.Samples.begin() + start, Buf.Samples.begin() + n, ch.Samples.begin());
  MeasuredCount = n - start;
}

int TWaveFormList::ChannelAt(int y) const {
  for (int i = 0; i < Count(); ++i)
    if (y >= Channels[i]->Top && y < Channels[i]->Top + Channels[i]->Height) return i;
  return -1;
}

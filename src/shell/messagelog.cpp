#include "shell/messagelog.h"

#include <algorithm>
#include <cstring>
#include <limits>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void ReleaseFreeMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

void TMessageLog::Add(std::string_view text) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    AddLine(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  AddLine(text.substr(start));
}

void TMessageLog::AddLine(std::string_view line) {
  // A message longer than 4 GiB is cut; nothing sensible writes one.
  line = line.substr(0, std::numeric_limits<std::uint32_t>::max());
  if (Blocks.empty() || Blocks.back().Capacity - Blocks.back().Size < line.size()) {
    TBlock block;
    block.Capacity = std::max(BlockSize, line.size());
    block.Data = std::make_unique_for_overwrite<char[]>(block.Capacity);
    Blocks.push_back(std::move(block));
  }
  TBlock& block = Blocks.back();
  if (!line.empty()) std::memcpy(block.Data.get() + block.Size, line.data(), line.size());
  Index.push_back({static_cast<std::uint32_t>(Blocks.size() - 1),
                   static_cast<std::uint32_t>(block.Size),
                   static_cast<std::uint32_t>(line.size())});
  block.Size += line.size();
  if (line.size() > Index[LongestLine].Length) LongestLine = Index.size() - 1;
}

void TMessageLog::RemoveLast() {
  const TRef last = Index.back();
  Index.pop_back();
  // The last line is always the tail of the last block: its bytes are reused.
  TBlock& block = Blocks[last.Block];
  block.Size = last.Offset;
  if (block.Size == 0 && last.Block + 1 == Blocks.size()) Blocks.pop_back();
  // Not searched again (progress lines are replaced often): the width a
  // view took from the removed line stays until Clear anyway.
  if (LongestLine >= Index.size()) LongestLine = Index.empty() ? 0 : Index.size() - 1;
}

void TMessageLog::ReplaceLast(std::string_view text) {
  if (Index.empty()) return;
  RemoveLast();
  Add(text);
}

void TMessageLog::Clear() {
  std::vector<TBlock>().swap(Blocks);
  std::vector<TRef>().swap(Index);
  LongestLine = 0;
  ReleaseFreeMemory();
}

std::size_t TMessageLog::BytesHeld() const {
  std::size_t bytes = Index.capacity() * sizeof(TRef) + Blocks.capacity() * sizeof(TBlock);
  for (const TBlock& b : Blocks)
    bytes += b.Capacity;
  return bytes;
}

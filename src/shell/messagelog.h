#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

// The lines of the message panel, kept compactly: the bytes of the lines sit
// back to back in large blocks and each line costs 12 bytes of index, so a
// verify that reports a million differences holds about 45 MB instead of a
// text document's gigabytes. Clear gives the memory back to the system.
class TMessageLog {
public:
  TMessageLog() = default;
  TMessageLog(const TMessageLog&) = delete;
  TMessageLog& operator=(const TMessageLog&) = delete;

  // Appends the text as new last lines: CR LF, LF and CR each break a line,
  // so "a\nb" adds two lines and "" adds one empty line.
  void Add(std::string_view text);
  // Replaces the last line by the text's lines; nothing when there is none.
  void ReplaceLast(std::string_view text);
  // Removes every line and frees the storage.
  void Clear();

  std::size_t Count() const { return Index.size(); }
  bool Empty() const { return Index.empty(); }
  std::string_view Line(std::size_t i) const {
    const TRef& r = Index[i];
    return {Blocks[r.Block].Data.get() + r.Offset, r.Length};
  }
  // The line with the most bytes (0 when empty), for the view's width. After
  // ReplaceLast removed that line it may name a shorter one.
  std::size_t Longest() const { return LongestLine; }
  // Bytes allocated for the lines and their index.
  std::size_t BytesHeld() const;

  // Bytes of a block; a longer line gets a block of its own.
  static constexpr std::size_t BlockSize = std::size_t{1} << 20;

private:
  struct TRef {
    std::uint32_t Block;
    std::uint32_t Offset;
    std::uint32_t Length;
  };
  struct TBlock {
    std::unique_ptr<char[]> Data;
    std::size_t Size = 0;
    std::size_t Capacity = 0;
  };

  void AddLine(std::string_view line);
  void RemoveLast();

  std::vector<TBlock> Blocks;
  std::vector<TRef> Index;
  std::size_t LongestLine = 0;
};

// Returns the free memory of the heap to the system where the C library can
// (glibc keeps freed blocks otherwise).
void ReleaseFreeMemory();

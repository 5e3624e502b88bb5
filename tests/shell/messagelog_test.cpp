#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "shell/messagelog.h"

namespace {

std::vector<std::string> All(const TMessageLog& log) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < log.Count(); ++i)
    lines.emplace_back(log.Line(i));
  return lines;
}

using TLines = std::vector<std::string>;

} // namespace

TEST(MessageLog, EveryLineBreakMakesALine) {
  struct {
    const char* Text;
    TLines Lines;
  } const cases[] = {
      {"", {""}},
      {"one", {"one"}},
      {"a\nb", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},
      {"a\rb\r", {"a", "b", ""}},
      {"a\n\nb", {"a", "", "b"}},
  };
  for (const auto& c : cases) {
    TMessageLog log;
    log.Add(c.Text);
    EXPECT_EQ(All(log), c.Lines) << c.Text;
  }
}

TEST(MessageLog, ReplaceLastTouchesOnlyAnExistingLastLine) {
  TMessageLog log;
  log.ReplaceLast("nothing to replace");
  EXPECT_TRUE(log.Empty());

  log.Add("first");
  log.Add("Erasing 10%");
  for (int i = 2; i <= 10; ++i)
    log.ReplaceLast("Erasing " + std::to_string(i * 10) + "%");
  EXPECT_EQ(All(log), (TLines{"first", "Erasing 100%"}));
  log.ReplaceLast("two\nlines");
  EXPECT_EQ(All(log), (TLines{"first", "two", "lines"}));
  // A progress line replaced again and again reuses its bytes.
  const std::size_t held = log.BytesHeld();
  for (int i = 0; i < 200000; ++i)
    log.ReplaceLast("Programming " + std::to_string(i));
  EXPECT_EQ(log.BytesHeld(), held);
}

TEST(MessageLog, LinesAcrossBlocksAndLongerThanABlock) {
  TMessageLog log;
  const std::string big(TMessageLog::BlockSize + 10, 'x');
  const std::string line(1000, 'a');
  std::size_t lines = TMessageLog::BlockSize / line.size() + 5; // spills into a second block
  for (std::size_t i = 0; i < lines; ++i)
    log.Add(line);
  log.Add(big);
  log.Add("after");
  ASSERT_EQ(log.Count(), lines + 2);
  for (std::size_t i = 0; i < lines; ++i)
    ASSERT_EQ(log.Line(i), line) << i;
  EXPECT_EQ(log.Line(lines), big);
  EXPECT_EQ(log.Line(lines + 1), "after");
  EXPECT_EQ(log.Longest(), lines);
  log.ReplaceLast(big);
  EXPECT_EQ(log.Line(lines + 1), big);
  log.ReplaceLast("short");
  EXPECT_EQ(log.Line(lines + 1), "short");
  EXPECT_EQ(log.Line(lines), big);
}

TEST(MessageLog, AMillionVerifyLinesStayCompactAndClearFreesThem) {
  TMessageLog log;
  constexpr int Count = 1000000;
  char line[64];
  for (int i = 0; i < Count; ++i) {
    std::snprintf(line, sizeof line, "Verify Error [%X] = %2.2X read FF", i, i & 0xFF);
    log.Add(line);
  }
  ASSERT_EQ(log.Count(), std::size_t{Count});
  EXPECT_EQ(log.Line(0xABCDE), "Verify Error [ABCDE] = DE read FF");
  // About 31 bytes of text and 12 of index a line, blocks' slack included.
  EXPECT_LT(log.BytesHeld(), std::size_t{Count} * 64);
  log.Clear();
  EXPECT_TRUE(log.Empty());
  EXPECT_EQ(log.BytesHeld(), 0u);
  log.Add("again");
  EXPECT_EQ(All(log), TLines{"again"});
}

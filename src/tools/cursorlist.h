#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A named time marker of a scope page.
struct TCursor {
  std::string Name = " X ";
  std::int64_t Time = 0;          // ps
  std::uint32_t Color = 0x0000FF; // COLORREF: red
  std::uint32_t TextColor = 0x000000;
  int Width = 1;
  bool Visible = false;
};

// The cursors of a page; numbers for default names only grow.
class TCursorList {
public:
  int Count() const { return static_cast<int>(Items.size()); }
  TCursor& operator[](int i) { return Items[i]; }
  const TCursor& operator[](int i) const { return Items[i]; }

  // "Cursor" + the next number, for the Place Cursor dialog.
  std::string NextName() const { return "Cursor" + std::to_string(NextNumber); }
  TCursor& Add(const TCursor& cursor);
  bool Delete(int index);

  int LastHit = -1; // the cursor hit last, -1 when none

private:
  std::vector<TCursor> Items;
  int NextNumber = 1;
};

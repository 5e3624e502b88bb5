#include "tools/cursorlist.h"

TCursor& TCursorList::Add(const TCursor& cursor) {
  Items.push_back(cursor);
  ++NextNumber;
  return Items.back();
}

bool TCursorList::Delete(int index) {
  if (index < 0 || index >= Count()) return false;
  Items.erase(Items.begin() + index);
  if (LastHit == index)
    LastHit = -1;
  else if (LastHit > index)
    --LastHit;
  return true;
}

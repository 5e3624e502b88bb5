#include "families/m25p.h"

#include <algorithm>

#include "devices/taskexec.h"
#include "editor/xhexedit.h"
#include "families/framedpage.h"
#include "shell/appservices.h"

void TM25P::SetModule(TDevicePage* page) {
  TSPI::SetModule(page);
  if (!MemoryFrame) return;
  MemoryFrame->EraseBtn.Visible = true;
}

int TM25P::SectorBytes() const {
  return e2cap <= 0x20000 ? 0x8000 : 0x10000;
}

TTaskResult TM25P::ReadSpan(int from, int to, std::uint8_t* out) {
  while (from <= to) {
    const auto count = static_cast<std::uint8_t>(std::min<int>(MaxBlock, to - from + 1));
    TFrame request = MakeRequest(CmdSpiRead, static_cast<std::uint32_t>(from));
    request[FrameCount] = count;
    TFrame reply{};
    std::uint8_t done = 0;
    const TTaskResult r = SendBlockCommand(request, reply, count, done);
    if (r != trSuccess) return r;
    std::copy_n(reply.begin() + FrameData, done, out);
    out += done;
    from += done;
    ProcessMessages();
  }
  return trSuccess;
}

TTaskResult TM25P::WriteSpan(int from, const std::uint8_t* data, int count, bool progress) {
  TTaskForm& task = TaskForm();
  bool open = false; // the firmware holds the page's CS low for our next block
  while (count > 0) {
    // A break waits for the page's end, so no page is left half sent.
    if (!open && progress && task.UserBreak) break;
    // Within one 256-byte page, at most a block of the frame; a block that
    // the next one continues in the same page leaves the page open.
    const int n = std::min({count, static_cast<int>(PageChunk), 256 - from % 256});
    const bool more = n < count && (from + n) % 256 != 0;
    const std::uint16_t command =
        more ? CmdSpiPageOpen : (open ? CmdSpiPageProgram : BlockWriteCommand(n));
    TFrame request = MakeRequest(command, static_cast<std::uint32_t>(from));
    request[FrameCount] = static_cast<std::uint8_t>(n);
    std::copy_n(data, n, request.begin() + FrameData);
    TFrame reply{};
    std::uint8_t done = 0;
    const TTaskResult r = SendBlockCommand(request, reply, static_cast<std::uint8_t>(n), done);
    if (r != trSuccess) return r;
    open = more && done == n;
    from += done;
    data += done;
    count -= done;
    if (progress) {
      task.ShowProgress(from);
      ProcessMessages();
    }
  }
  return trSuccess;
}

TTaskResult TM25P::EraseWhereNeeded(std::vector<std::pair<int, std::uint8_t>>& keep) {
  // Programming only clears bits: a sector that holds a 0 where a byte to be
  // written has a 1 is erased first. What the erase takes that is not being
  // programmed (outside the range, or not marked) is kept and written back.
  const bool marked = MemoryFrame->ProgramModifiedOnlyCheck.Checked;
  const TModifiedList& marks = FramedPage->ModifiedList;
  const int start = RangeStart(), end = RangeEnd(), size = SectorBytes();
  const std::uint8_t* wanted = XHexEdit->Data();
  std::vector<std::uint8_t> part(static_cast<std::size_t>(size));
  TTaskForm& task = TaskForm();
  for (int base = start - start % size; base <= end && !task.UserBreak; base += size) {
    const int last = std::min(base + size, static_cast<int>(e2cap)) - 1;
    const int lo = std::max(base, start), hi = std::min(last, end);
    const auto programmed = [&](int i) { return i >= lo && i <= hi && (!marked || marks.Contains(i)); };
    if (marked) {
      bool any = false;
      for (int m = 0; m < marks.Count() && !any; ++m)
        any = marks.Offset(m) >= lo && marks.Offset(m) <= hi;
      if (!any) continue;
    }
    TTaskResult r = ReadSpan(lo, hi, part.data() + (lo - base));
    if (r != trSuccess) return r;
    task.ShowProgress(hi);
    bool needed = false;
    for (int i = lo; i <= hi && !needed; ++i)
      needed = programmed(i) && (part[static_cast<std::size_t>(i - base)] & wanted[i]) != wanted[i];
    if (!needed) continue;
    if (lo > base) r = ReadSpan(base, lo - 1, part.data());
    if (r == trSuccess && hi < last)
      r = ReadSpan(hi + 1, last, part.data() + (hi + 1 - base));
    if (r != trSuccess) return r;
    for (int i = base; i <= last; ++i)
      if (!programmed(i) && part[static_cast<std::size_t>(i - base)] != 0xFF)
        keep.emplace_back(i, part[static_cast<std::size_t>(i - base)]);
    Services().AddMessage("Erasing sector " + HexText(base) + " - " + HexText(last));
    TFrame request = MakeRequest(CmdSpiSectorErase, static_cast<std::uint32_t>(base));
    TFrame reply{};
    r = Link().SendCommand(request, reply, true);
    if (r != trSuccess) return r;
  }
  return trSuccess;
}

TTaskResult TM25P::WriteBack(const std::vector<std::pair<int, std::uint8_t>>& keep) {
  std::vector<std::uint8_t> run;
  for (std::size_t i = 0; i < keep.size();) {
    // Consecutive kept bytes go out together.
    std::size_t j = i;
    run.clear();
    while (j < keep.size() && keep[j].first == keep[i].first + static_cast<int>(j - i))
      run.push_back(keep[j++].second);
    const TTaskResult r = WriteSpan(keep[i].first, run.data(), static_cast<int>(run.size()));
    if (r != trSuccess) return r;
    i = j;
    ProcessMessages();
  }
  return trSuccess;
}

TTaskResult TM25P::DeviceProgram() {
  if (!PrepareRange()) return trDevError;
  return Connected([this] {
    TTaskResult r = ReadRangeEndFirst();
    std::vector<std::pair<int, std::uint8_t>> keep;
    if (r == trSuccess) r = EraseWhereNeeded(keep);
    if (r != trSuccess || TaskForm().UserBreak) return r;
    r = MemoryFrame->ProgramModifiedOnlyCheck.Checked
            ? ProgramModified()
            : WriteSpan(RangeStart(), XHexEdit->Data() + RangeStart(), RangeEnd() - RangeStart() + 1,
                        true);
    if (r == trSuccess) r = WriteBack(keep);
    XHexEdit->RefreshView();
    return r;
  });
}

TTaskResult TM25P::EraseAll() {
  if (!PrepareRange()) return trDevError;
  return Connected([this] {
    TFrame request = MakeRequest(CmdSpiBulkErase);
    TFrame reply{};
    const TTaskResult r = Link().SendCommand(request, reply, true);
    if (r == trSuccess) TaskForm().WaitWithProgress(static_cast<int>(e2Tera), 1000);
    return r;
  });
}

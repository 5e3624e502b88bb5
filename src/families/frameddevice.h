#pragma once

#include "devices/devbase.h"
#include "devices/taskexec.h"
#include "editor/xhexedit.h"
#include "families/framedpage.h"
#include "families/hc05bconframe.h"
#include "families/rangefields.h"
#include "link/usbinterface.h"
#include "shell/appservices.h"

#include <cstdint>
#include <functional>
#include <vector>

// What every family base does with the programmer page it is attached to:
// finds the page's memory panel of its kind and the connection panel, takes
// a page back when it is activated again, and forgets a page that goes away.
template <class TPanelT> class TFramedDevice : public TDevice {
public:
  explicit TFramedDevice(const TDevInfo& info) : TDevice(info) {}

  TPanelT* MemoryFrame = nullptr;             // the page's, not owned
  THC05BConFrame1* ConnectionFrame = nullptr; // the page's, not owned

  // Also forgets that page's panels: they go away with it.
  void DetachPage(const TDevicePage* page) override {
    TDevice::DetachPage(page);
    if (page && page == FramedPage) {
      FramedPage = nullptr;
      MemoryFrame = nullptr;
      ConnectionFrame = nullptr;
    }
  }

  // Every operation ends here: the target powered off, its pins released.
  void ReleaseTarget() const {
    Link().PowerOff();
    Link().ReleasePins();
  }
  // Connects, does the work when that succeeded, and releases the target
  // whatever happened.
  TTaskResult Session(const std::function<TTaskResult()>& connect,
                      const std::function<TTaskResult()>& work) const {
    TTaskResult r = connect();
    if (r == trSuccess) r = work();
    ReleaseTarget();
    return r;
  }

  // Range of the next operation (the panel's fields).
  int RangeStart() const { return MemoryFrame ? MemoryFrame->RangeStart : 0; }
  int RangeEnd() const { return MemoryFrame ? MemoryFrame->RangeEnd : -1; }

protected:
  // The panel's "Program Modified Only" box sets the page's switch.
  void BindProgramModifiedOnly() {
    TFramedPage* page = FramedPage;
    TPanelCheck& check = MemoryFrame->ProgramModifiedOnlyCheck;
    check.OnClick = [page, &check] { page->ProgramModifiedOnly = check.Checked; };
  }

  // What a family gives the range operations below: the checks before any
  // target traffic, the connection, and one block read at the offset (moving
  // it past what it read) into a block of RangeBlockSize bytes.
  virtual bool PrepareRange() { return PanelsReady(); }
  virtual TTaskResult OpenTarget() { return trSuccess; }
  virtual TTaskResult ReadRangeBlock(int& offset, std::uint8_t* into) {
    (void)offset;
    (void)into;
    return trDevError;
  }
  virtual std::size_t RangeBlockSize() const { return 64; }

  // OpenTarget, the work when that succeeded, and the target released
  // whatever happened.
  TTaskResult Connected(const std::function<TTaskResult()>& work) {
    return Session([this] { return OpenTarget(); }, work);
  }
  // Checked, connected, the range read into the buffer.
  TTaskResult ReadRange() {
    if (!PrepareRange()) return trDevError;
    return Connected([this] {
      return ReadRangeInto(
          [this](int& offset, std::uint8_t* into) { return ReadRangeBlock(offset, into); });
    });
  }
  // Checked, connected, the range read with `check` of every byte.
  template <class TCheck> TTaskResult CheckRange(const TCheck& check) {
    if (!PrepareRange()) return trDevError;
    return Connected([this, &check] {
      return ReadRangeChecked(
          RangeBlockSize(),
          [this](int& offset, std::uint8_t* block) { return ReadRangeBlock(offset, block); },
          check);
    });
  }
  // PanelsReady, then a range inside 0..endLimit-1 with the buffer grown to
  // hold it (blocks go into the buffer at their offsets); otherwise one
  // message and one counted error.
  bool RangeReady(int endLimit) {
    if (!PanelsReady()) return false;
    const int start = RangeStart(), end = RangeEnd();
    if (start < 0 || end < start || end >= endLimit) {
      Services().AddMessage("Invalid range " + HexText(start) + " - " + HexText(end) + " for " +
                            Name);
      Services().AddError();
      return false;
    }
    XHexEdit->GrowTo(end);
    return true;
  }

  // The page's memory panel for this device (a class with a panel of a
  // derived kind returns that one).
  virtual TPanelT& PanelOf(TFramedPage& page) { return page.Panel<TPanelT>(); }

  void AttachFrames() {
    FramedPage = dynamic_cast<TFramedPage*>(HepPage);
    if (!FramedPage) {
      MemoryFrame = nullptr;
      ConnectionFrame = nullptr;
      return;
    }
    XHexEdit = FramedPage->XHexEdit1;
    MemoryFrame = &PanelOf(*FramedPage);
    ConnectionFrame = &FramedPage->ConnectionPanel;
  }

  // Works on `owner`'s buffer, range and panels again, while it still has
  // this device chosen; false when it has moved on to another.
  bool UsePage(TFramedPage* owner) {
    if (owner->Device != this) return false;
    HepPage = owner;
    AttachFrames();
    return true;
  }

  // After SetModule: the page's panels, the page taking this device back
  // when it is activated again, and this device's panel in front. False
  // (with the message) on a page that carries no panels.
  bool TakePage() {
    AttachFrames();
    if (!FramedPage) {
      Services().AddMessage("Invalid type conversion");
      return false;
    }
    TFramedPage* owner = FramedPage;
    FramedPage->SetActivationHandler(this, [this, owner] { UsePage(owner); });
    FramedPage->BringToFront(MemoryFrame->Kind);
    return true;
  }

  // A panel control's click: it works on the page whose panel it is on, and
  // only while that page still has this device chosen (another page sharing
  // the device may have taken it since).
  std::function<void()> OnPage(std::function<void()> click) {
    return [this, page = FramedPage, click = std::move(click)] {
      if (UsePage(page)) click();
    };
  }
  template <class TSelf, class R> std::function<void()> OnPage(R (TSelf::*click)()) {
    TSelf* self = static_cast<TSelf*>(this);
    return OnPage([self, click] { (self->*click)(); });
  }

  // Before an operation: a page with its panels. Each refusal is one message
  // and one counted error, like a module error.
  bool PanelsReady() {
    if (!CheckPage()) {
      Services().AddError();
      return false;
    }
    if (!MemoryFrame || !ConnectionFrame) {
      Services().AddMessage("Invalid type conversion");
      Services().AddError();
      return false;
    }
    return true;
  }

  using TByteCheck = std::function<void(int offset, std::uint8_t value)>;
  // Reads the range in blocks (`readBlock` reads at the offset and moves it
  // past what it read) and hands each byte read to `check`; ends at the
  // first failure or the user's break.
  TTaskResult ReadRangeChecked(std::size_t blockSize,
                               const std::function<TTaskResult(int&, std::uint8_t*)>& readBlock,
                               const TByteCheck& check) {
    std::vector<std::uint8_t> block(blockSize);
    return WalkRange([&](int& offset) {
      const int old = offset;
      const TTaskResult r = readBlock(offset, block.data());
      for (int i = 0; r == trSuccess && i < offset - old; ++i)
        check(old + i, block[static_cast<std::size_t>(i)]);
      return r;
    });
  }
  // Reads the range into the buffer at its offsets and shows it.
  TTaskResult ReadRangeInto(const std::function<TTaskResult(int&, std::uint8_t*)>& readBlock) {
    const TTaskResult r =
        WalkRange([&](int& offset) { return readBlock(offset, XHexEdit->Data() + offset); });
    if (r == trSuccess) XHexEdit->RefreshView();
    return r;
  }
  // Walks the range: `step` works at the offset and moves it past what it
  // did; the progress and pending events follow each step. Ends at the first
  // failure or the user's break.
  TTaskResult WalkRange(const std::function<TTaskResult(int&)>& step) {
    TTaskForm& task = TaskForm();
    int offset = RangeStart();
    const int end = RangeEnd();
    while (offset <= end && !task.UserBreak) {
      const TTaskResult r = step(offset);
      if (r != trSuccess) return r;
      task.ShowProgress(offset);
      Services().ProcessMessages();
    }
    return trSuccess;
  }
  // Program Modified Only: `writeAt` writes the marked byte at each marked
  // offset of the range; nothing marked ends "No modified data", not a
  // success that wrote nothing.
  TTaskResult ProgramMarked(const std::function<TTaskResult(int offset)>& writeAt) {
    TModifiedList& list = FramedPage->ModifiedList;
    TTaskForm& task = TaskForm();
    list.IterPos = -1;
    if (list.IsEmpty(true)) {
      task.NothingDone("No modified data");
      return trSuccess;
    }
    const int start = RangeStart(), end = RangeEnd();
    std::int32_t offset = 0;
    while (list.NextOffset(offset) && !task.UserBreak) {
      // Marks outside the range are not this operation's.
      if (offset < start || offset > end) continue;
      task.ShowProgress(offset);
      const TTaskResult r = writeAt(offset);
      if (r != trSuccess) return r;
      Services().ProcessMessages();
    }
    return trSuccess;
  }
  // The checks of a verify, of a verify of the marked bytes only (the others
  // may differ on purpose: they were not written) and of a blank check.
  TByteCheck AgainstBuffer() {
    return [this](int offset, std::uint8_t value) {
      const std::uint8_t expected = XHexEdit->Data()[offset];
      if (value != expected) TaskForm().VerifyError(offset, expected, value);
    };
  }
  TByteCheck AgainstMarkedBytes() {
    const TModifiedList* marks = FramedPage ? &FramedPage->ModifiedList : nullptr;
    return [this, marks](int offset, std::uint8_t value) {
      const std::uint8_t expected = XHexEdit->Data()[offset];
      if (value != expected && marks && marks->Contains(offset))
        TaskForm().VerifyError(offset, expected, value);
    };
  }
  TByteCheck ErasedTo(std::uint8_t blank) const {
    return [this, blank](int offset, std::uint8_t value) {
      if (value != blank) TaskForm().BlankCheckError(offset, value);
    };
  }
  TByteCheck ErasedByte() const { return ErasedTo(0xFF); }

  // The buffer after the range changed: grown to hold `last` (a buffer
  // holding more keeps its bytes) and shown again.
  void ShowBufferTo(int last) {
    if (!XHexEdit) return;
    XHexEdit->GrowTo(last);
    XHexEdit->RefreshView();
    XHexEdit->SetModified(true);
  }

  TFramedPage* FramedPage = nullptr;
};

#pragma once

#include "devices/devbase.h"
#include "families/framedpage.h"
#include "families/hc05bconframe.h"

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

  // Range of the next operation (the panel's fields).
  int RangeStart() const { return MemoryFrame ? MemoryFrame->RangeStart : 0; }
  int RangeEnd() const { return MemoryFrame ? MemoryFrame->RangeEnd : -1; }

protected:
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

  TFramedPage* FramedPage = nullptr;
};

#include "families/ui/panelview.h"

#include <map>

#include "families/atmelframe.h"
#include "families/e2memframe.h"
#include "families/hc05frame.h"
#include "families/hc908frame.h"
#include "families/pic16frame.h"
#include "families/ui/atmelframeview.h"
#include "families/ui/e2memframeview.h"
#include "families/ui/hc05frameview.h"
#include "families/ui/hc908frameview.h"
#include "families/ui/pic16frameview.h"

namespace {
template <class TModel, class TView> TPanelViewFactory ViewOf() {
  return [](TPanel& panel, QWidget* parent) -> TPanelView* {
    return new TView(static_cast<TModel&>(panel), parent);
  };
}

std::map<std::string, TPanelViewFactory>& Views() {
  static std::map<std::string, TPanelViewFactory> views = {
      {Te2memoryFrame::KindName, ViewOf<Te2memoryFrame, TE2MemoryFrameView>()},
      {TAtmelFrame1::KindName, ViewOf<TAtmelFrame1, TAtmelFrameView>()},
      {THC05Frame::KindName, ViewOf<THC05Frame, THC05FrameView>()},
      {TPIC16Frame::KindName, ViewOf<TPIC16Frame, TPIC16FrameView>()},
      {Thc908Frame::KindName, ViewOf<Thc908Frame, Thc908FrameView>()},
  };
  return views;
}
} // namespace

void RegisterPanelView(const std::string& kind, TPanelViewFactory factory) {
  Views()[kind] = std::move(factory);
}

TPanelView* CreatePanelView(TPanel& panel, QWidget* parent) {
  auto it = Views().find(panel.Kind);
  return it == Views().end() ? nullptr : it->second(panel, parent);
}

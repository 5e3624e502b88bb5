#pragma once

#include <map>
#include <memory>
#include <string>

#include "devices/devicepage.h"
#include "editor/modifiedlist.h"
#include "families/hc05bconframe.h"
#include "families/panel.h"

// A programmer page as the families see it: the device side, one model of
// each memory panel kind a device has asked for (made on first use), the
// connection panel and the modified-byte marks. The GUI page derives from it
// and shows these models; tests and the command line use it as is.
class TFramedPage : public TDevicePage {
public:
  THC05BConFrame1 ConnectionPanel;
  TModifiedList ModifiedList;
  bool ProgramModifiedOnly = false;

  // The page's panel of a kind, made the first time a device asks for it.
  template <class T> T& Panel() {
    std::unique_ptr<TPanel>& slot = Panels[T::KindName];
    if (!slot) {
      slot = std::make_unique<T>();
      PanelCreated(*slot);
    }
    return static_cast<T&>(*slot);
  }
  TPanel* FindPanel(const std::string& kind) const;
  // The memory panel in front on the "Programmer" tab; nullptr while the
  // group list or no panel is there.
  TPanel* FrontPanel() const { return FindPanel(FrontFrame); }
  // The frames a device script's OnSelectDevice gets: the panel models.
  void* MemoryFrame() override { return FrontPanel(); }
  void* ConnectionFrame() override { return &ConnectionPanel; }

  // Presses a button of the panel in front by caption, as a click does;
  // false when there is no such button or it cannot be pressed.
  bool PressButton(const std::string& caption);

protected:
  // A new panel model exists (the GUI makes its view, applies defaults).
  virtual void PanelCreated(TPanel& panel) { (void)panel; }

private:
  std::map<std::string, std::unique_ptr<TPanel>> Panels;
};

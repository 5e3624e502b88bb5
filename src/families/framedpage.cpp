#include "families/framedpage.h"

TPanel* TFramedPage::FindPanel(const std::string& kind) const {
  auto it = Panels.find(kind);
  return it == Panels.end() ? nullptr : it->second.get();
}

bool TFramedPage::PressButton(const std::string& caption) {
  TPanel* panel = FrontPanel();
  TPanelButton* button = panel ? panel->FindButton(caption) : nullptr;
  return button && button->Click();
}

#include "families/panel.h"

#include <map>

TPanel::TPanel(std::string kind, const std::string& namePrefix) : Kind(std::move(kind)) {
  static std::map<std::string, unsigned> counts;
  Name = namePrefix + "_" + std::to_string(++counts[Kind]);
}

TPanelButton* TPanel::FindButton(const std::string& caption) const {
  for (TPanelButton* b : Buttons)
    if (b->Caption == caption) return b;
  return nullptr;
}

TPanelCheck* TPanel::FindCheck(const std::string& caption) const {
  for (TPanelCheck* c : Checks)
    if (c->Caption == caption) return c;
  return nullptr;
}

bool TPanel::SetInput(const std::string& option, const std::string& value, std::string& error) {
  auto it = Inputs.find(option);
  if (it == Inputs.end()) {
    error = "the panel has no " + option;
    return false;
  }
  return it->second.Set(value, error);
}

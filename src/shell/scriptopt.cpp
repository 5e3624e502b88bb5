#include "shell/scriptopt.h"

#include <filesystem>

TScriptOptions::TScriptOptions() : Font{"Courier New", 10, 1, SystemColors().WindowText} {}

void TScriptOptions::Load(const TSettingsStore& store) {
  Font = TScriptOptions().Font;
  Font.Load(store, Section, "Font");
  // The program's folder may come with or without its trailing separator.
  const std::string folder =
      (std::filesystem::path(ProgramFolder()) / "DeviceScripts").make_preferred().string();
  DevScriptSearchPath = ReadText(store, Section, "DevScriptSearchPath", folder);
}

void TScriptOptions::Save(TSettingsStore& store) const {
  Font.Save(store, Section, "Font");
  store.WriteString(Section, "DevScriptSearchPath", DevScriptSearchPath);
}

#include "shell/scriptopt.h"

#include <filesystem>

TScriptOptions::TScriptOptions() : Font{"Courier New", 10, 1, SystemColors().WindowText} {}

void TScriptOptions::Load(const TSettingsStore& store) {
  Font = TScriptOptions().Font;
  Font.Load(store, Section, "Font");
  // The program's folder may come with or without its trailing separator.
  namespace fs = std::filesystem;
  fs::path folder = fs::path(ProgramFolder()) / "DeviceScripts";
  // Installed, the program lives in bin/ and its example scripts in share/.
  std::error_code ec;
  const fs::path shared = fs::path(ProgramFolder()) / ".." / "share" / "kvprog" / "DeviceScripts";
  if (!fs::is_directory(folder, ec) && fs::is_directory(shared, ec))
    folder = shared.lexically_normal();
  DevScriptSearchPath =
      ReadText(store, Section, "DevScriptSearchPath", folder.make_preferred().string());
}

void TScriptOptions::Save(TSettingsStore& store) const {
  Font.Save(store, Section, "Font");
  store.WriteString(Section, "DevScriptSearchPath", DevScriptSearchPath);
}

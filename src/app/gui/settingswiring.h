#pragma once

#include "shell/hexeditopt.h"
#include "shell/programmeropt.h"
#include "shell/scriptopt.h"

class TCheckForUpdateForm;
class TMainForm;
class TSettingsStore;

// The options the main window owns: read once when it is created, written
// once when it closes, edited in the Options dialog; also the About box and
// the update check, which need them.
class TGuiSettings {
public:
  // Takes the store (the per-user settings when none is given).
  explicit TGuiSettings(TMainForm& mainForm, TSettingsStore* store = nullptr);
  ~TGuiSettings();
  TGuiSettings(const TGuiSettings&) = delete;
  TGuiSettings& operator=(const TGuiSettings&) = delete;

  THexEditOptions Hex;
  TProgrammerOptions Programmer;
  TScriptOptions Script;

  // The "Check For Update" window, made once with the main window.
  TCheckForUpdateForm& UpdateForm() { return *UpdateWindow; }

private:
  void Load();
  void Save();
  void Apply();
  // The hex options to every programmer page, the script options to every
  // script page.
  void ApplyToPages(const THexEditOptions& hex, const TScriptOptions& script);
  void ShowOptions();
  void CheckForUpdate();

  TMainForm& MainForm;
  TSettingsStore* Store;
  TCheckForUpdateForm* UpdateWindow; // owned by the main window
};

#pragma once

class TMainForm;
class TGuiSettings;

// Gives the script API the main window's dialogs, pages and options, and
// makes the Pascal Script host run the device actions.
void InstallScripting(TMainForm& mainForm, TGuiSettings& settings);
// Once the main window is shown: the engine's About entry and the import of
// the device-script folder with its dialog.
void ImportDeviceScriptsAtStart(TMainForm& mainForm, TGuiSettings& settings);

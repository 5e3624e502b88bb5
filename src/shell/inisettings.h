#pragma once

#include <string>

#include "shell/settingsstore.h"

// The GUI's options as the command line sees them, without Qt: the user's
// QSettings file in its INI form, read into a memory store.
//
// The user's file: $XDG_CONFIG_HOME (else ~/.config) followed by
// "Morlisk/Korvane Suite/Device Programmer.conf".
std::string UserSettingsFile();
// Reads the groups and values of an INI file written by QSettings (quoted
// and escaped strings, lists, @ByteArray values, percent-encoded names).
// False (nothing read) when the file cannot be read.
bool ReadIniSettings(const std::string& path, TMemorySettings& into);

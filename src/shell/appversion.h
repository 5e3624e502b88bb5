#pragma once

#include <string>

#include "shell/checkforupdate.h"

// The program's own version (major, minor, release, build), the one the
// About box and the update check show; the build system gives it.
extern const TVersion ProgramVersion;

// "Version 1.1 Build 0.0"
std::string AboutVersionText(const TVersion& v);

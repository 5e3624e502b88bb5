#pragma once

#include <QIcon>
#include <string>

// The icon of a shared action (by its name, "UndoAction"): the desktop theme's
// icon of the same meaning where the freedesktop naming has one, else ours.
// A null icon for names without one.
QIcon ActionIcon(const std::string& actionName);
// An icon of our set by its file name ("document-open", "kvprog-fault"),
// looked up in the desktop theme first.
QIcon NamedIcon(const QString& iconName);

#pragma once

#include <string>

// Paths the user names, checked before the module is touched: one clear
// message instead of a half-done operation.

// A file to read: it exists, is a file (not a folder) and can be opened.
// "-" (standard input) is refused: the commands read their files twice.
bool CheckInputPath(const std::string& option, const std::string& path, std::string& error);
// A file to write: not a folder, and its folder lets it be made. "-" is refused:
// standard output carries the message lines.
bool CheckOutputPath(const std::string& option, const std::string& path, std::string& error);

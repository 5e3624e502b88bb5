#pragma once

#include <string>

// The "count=N" fault of the block-command firmware (replies carry the count
// N, 0..255). NotCount: `name` is another fault; Bad: the N is not in range
// (error says so).
enum class TCountFault { NotCount, Ok, Bad };
TCountFault ParseCountFault(const std::string& name, int& count, std::string& error);

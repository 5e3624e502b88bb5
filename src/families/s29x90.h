#pragma once

#include "families/mw.h"

// The S-29x90 Microwire parts: their own block commands.
class TS29x90 : public TMW {
public:
  explicit TS29x90(const TDevInfo& info) : TMW(info) {}

protected:
  std::uint16_t ReadCommand() const override { return CmdMw29Read; }
  std::uint16_t WriteCommand() const override { return CmdMw29Write; }
};

#pragma once

#include "families/tms370cx02.h"

// The TMS374C003 type: tmTMS2's second set of commands, with a connect frame
// that carries no watchdog bytes.
class TTMS374C003 : public TTMS370Cx02 {
public:
  explicit TTMS374C003(const TDevInfo& info);
  TTaskResult Connect() override;
};

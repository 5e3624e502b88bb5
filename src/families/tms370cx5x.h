#pragma once

#include "families/serialbootmcu.h"

// TMS370Cx5x parts on the 78K0/HC912 adapter under tmTMS, over the serial
// link at a fixed rate.
class TTMS370Cx5x : public TSerialBootMCU {
public:
  explicit TTMS370Cx5x(const TDevInfo& info);

  TTaskResult ConnectRead() override;
  TTaskResult ConnectWrite() override { return ConnectRead(); }

};

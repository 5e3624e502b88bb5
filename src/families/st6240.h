#pragma once

#include "families/serialbootmcu.h"

// ST6 parts in their serial programming mode under tmST: the chip must
// identify itself on connect, and 0x1504 switches it to programming.
class TST6240 : public TSerialBootMCU {
public:
  explicit TST6240(const TDevInfo& info);

  TTaskResult ConnectRead() override;
  TTaskResult ConnectWrite() override;

};

#pragma once

#include "families/serialbootmcu.h"

// CR16 parts in their serial boot mode under tmCR16: the serial link first,
// then the connect and the set-up byte; reads go 16 bytes at a time.
class TCR16MCS : public TSerialBootMCU {
public:
  explicit TCR16MCS(const TDevInfo& info);

  TTaskResult ConnectRead() override;
  TTaskResult ConnectWrite() override { return ConnectRead(); }
  // These parts have no blank check here: the button is hidden, a press
  // does nothing.
  TTaskResult BlankCheckBtnClick() override { return trSuccess; }

};

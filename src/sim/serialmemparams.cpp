#include "sim/serialmemparams.h"

#include "link/protocol/serialmemframe.h"
#include "sim/simclock.h"

void TSerialMemParams::Read(const std::uint8_t* request) {
  SetupMs = request[ConnPowerSetup] * 10u;
  WriteMs = request[ConnWriteTime];
  ClockUnits = request[ConnCycle];
  Org = request[ConnOrg];
  AddressBits = request[ConnAddressLength];
  Connected = false;
}

void TSerialMemParams::Bus(TSimClock& clock, std::uint64_t bits) const {
  clock.Advance(bits * BitUs());
}

#pragma once

#include "devices/devinfo.h"
#include "sim/virtualsocket.h"

// The virtual socket's view of a device description: the part to insert
// (for the GUI, the command line, tests and benchmarks alike).
inline TSocketPartDesc SocketPartOf(const TDevInfo& info) {
  TSocketPartDesc partDesc;
  partDesc.ClassCode = ClassCode(info);
  partDesc.Name = info.Name;
  partDesc.Capacity = info.e2cap;
  partDesc.Org = info.e2org;
  partDesc.AddressBits = info.e2len;
  partDesc.Pin7 = info.Pin7;
  partDesc.Slave = info.I2CSlave;
  partDesc.WriteUs = info.e2Tw;
  partDesc.E2Start = info.e2Start;
  partDesc.MemCap = info.MemCap;
  partDesc.OscillatorKHz = info.XFreq;
  partDesc.HasEeprom = info.e2Opr.Contains(oEEPROM);
  partDesc.Ver1 = info.e2Opr.Contains(oVer1);
  partDesc.ConfigOption = info.ConfigOption;
  partDesc.Alg = info.Alg;
  partDesc.WriteControl = info.EEWC;
  partDesc.EepromDividers = info.e2Opr.Contains(oEE1DIV);
  return partDesc;
}

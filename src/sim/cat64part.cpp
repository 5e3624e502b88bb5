#include "sim/cat64part.h"

#include <algorithm>

#include "sim/pinmodel.h"

const TMisMemPart::TTraits TCAT64Part::Traits = {TMisProtocol::CAT64, 3, 5000, true, PinP3};

TMisGroupDesc TCAT64Commands::PartDesc() {
  TMisGroupDesc partDesc;
  partDesc.Group = 0x17;
  partDesc.DataProtocols = MisBit(TMisProtocol::CAT64);
  return partDesc;
}

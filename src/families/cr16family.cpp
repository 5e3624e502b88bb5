#include "families/cr16mcs.h"
#include "families/familyregistry.h"
#include "families/hc05frame.h"

TFamilyRegistration CR16Family() {
  return {"CR16 serial boot", THC05Frame::KindName, {{"cr16", FactoryOf<TCR16MCS>()}}};
}

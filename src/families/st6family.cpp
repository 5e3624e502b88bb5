#include "families/familyregistry.h"
#include "families/hc05frame.h"
#include "families/st6240.h"

TFamilyRegistration ST6Family() {
  return {"ST6 serial programming", THC05Frame::KindName, {{"st62", FactoryOf<TST6240>()}}};
}

#include "families/familyregistry.h"
#include "families/hc05frame.h"
#include "families/upd780828.h"

TFamilyRegistration NecFamily() {
  return {"NEC uPD780828 serial programming",
          THC05Frame::KindName,
          {{"necf", FactoryOf<TuPD780828>()}}};
}

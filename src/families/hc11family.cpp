#include "families/familyregistry.h"
#include "families/hc05frame.h"
#include "families/m68hc11e.h"
#include "families/m68hc11ea.h"
#include "families/m68hc11k.h"
#include "families/m68hc11s.h"

TFamilyRegistration HC11Family() {
  return {"MC68HC11 bootstrap",
          THC05Frame::KindName,
          {{"11k4", FactoryOf<TMC68HC11K>()},
           {"11es", FactoryOf<TMC68HC11S>()},
           {"11ea", FactoryOf<TMC68HC11ea>()},
           {"mc11", FactoryOf<TMC68HC11E>()}}};
}

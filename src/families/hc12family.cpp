#include "families/familyregistry.h"
#include "families/hc05frame.h"
#include "families/m68hc912.h"
#include "families/m9s12.h"
#include "families/m9s12x.h"

TFamilyRegistration HC12Family() {
  return {"HC12/S12/S12X background debug",
          THC05Frame::KindName,
          {{"m912", FactoryOf<TMC68HC912>()},
           {"9s12", FactoryOf<TMC9S12>()},
           {"s12x", FactoryOf<TMC9S12X>()}}};
}

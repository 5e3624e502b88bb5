#include "families/familyregistry.h"
#include "families/hc05frame.h"
#include "families/m68hc05b.h"
#include "families/m68hc05e.h"
#include "families/m68hc05h.h"
#include "families/m68hc05l.h"
#include "families/m68hc05p.h"
#include "families/m68hc05x.h"
#include "families/m68hc705b.h"

TFamilyRegistration HC05Family() {
  return {"MC68HC05 bootloader",
          THC05Frame::KindName,
          {{"mc05", FactoryOf<TMC68HC05B>()},
           {"m05x", FactoryOf<TMC68HC05X>()},
           {"m705", FactoryOf<TMC68HC705B>()},
           {"05e6", FactoryOf<TMC68HC05E>()},
           {"05l2", FactoryOf<TMC68HC05L>()},
           {"05h1", FactoryOf<TMC68HC05H>()},
           {"05p3", FactoryOf<TMC68HC05P>()}}};
}

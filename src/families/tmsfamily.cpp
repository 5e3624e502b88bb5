#include "families/familyregistry.h"
#include "families/hc05frame.h"
#include "families/tms370cx02.h"
#include "families/tms370cx5x.h"
#include "families/tms374c003.h"

TFamilyRegistration TMS370Family() {
  return {"TMS370 serial boot",
          THC05Frame::KindName,
          {{"tms2", FactoryOf<TTMS370Cx02>()},
           {"tms4", FactoryOf<TTMS374C003>()},
           {"tms3", FactoryOf<TTMS370Cx5x>()}}};
}

#include "families/at89s51.h"
#include "families/at89s8252.h"
#include "families/at90s23.h"
#include "families/familyregistry.h"

TFamilyRegistration AtmelFamily() {
  return {"AVR and AT89S microcontrollers",
          TAtmelFrame1::KindName,
          {{"90s2", FactoryOf<TAT90S23>()},
           {"89s5", FactoryOf<TAT89S8252>()},
           {"89s1", FactoryOf<TAT89S51>()}}};
}

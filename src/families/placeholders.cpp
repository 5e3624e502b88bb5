#include "families/placeholders.h"

#include "families/familyregistry.h"
#include "shell/appservices.h"

TPlaceholderDevice::TPlaceholderDevice(const TDevInfo& info, const char* className, TModule module)
    : TDevice(info), ClassName(className) {
  Module = module;
}

TTaskResult TPlaceholderDevice::NotAvailable() {
  Services().AddMessage(Name + ": the " + ClassName + " device family is not available yet");
  Services().AddError();
  return trDevError;
}

// The microcontroller families still to be written: their entries exist and
// fail with a clear message. A family's own unit takes its codes from here.
TFamilyRegistration PlaceholderFamilies() {
  return {"Families not built yet",
          "",
          {{"m912", FactoryOf<TMC68HC912>()},
           {"9s12", FactoryOf<TMC9S12>()},
           {"s12x", FactoryOf<TMC9S12X>()},
           {"necf", FactoryOf<TuPD780828>()},
           {"cr16", FactoryOf<TCR16MCS>()},
           {"tms3", FactoryOf<TTMS370Cx5x>()},
           {"tms2", FactoryOf<TTMS370Cx02>()},
           {"tms4", FactoryOf<TTMS374C003>()},
           {"st62", FactoryOf<TST6240>()}}};
}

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
  return {"Families not built yet", "", {{"908a", FactoryOf<TMC68HC908>()}}};
}

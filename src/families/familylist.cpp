#include "families/familyclasses.h"

#include "devices/catalogue.h"
#include "families/familyregistry.h"

// Each family's registration, defined in its own unit. A new family adds its
// line here and below.
TFamilyRegistration I2CFamily();
TFamilyRegistration MicrowireFamily();
TFamilyRegistration SpiFamily();
TFamilyRegistration MisMemFamily();
TFamilyRegistration HC05Family();
TFamilyRegistration HC11Family();
TFamilyRegistration PICFamily();
TFamilyRegistration AtmelFamily();
TFamilyRegistration HC908Family();
TFamilyRegistration PlaceholderFamilies();

const std::vector<TFamilyRegistration>& Families() {
  static const std::vector<TFamilyRegistration> families = {
      I2CFamily(),  MicrowireFamily(), SpiFamily(),   MisMemFamily(), HC05Family(),
      HC11Family(), PICFamily(),       AtmelFamily(), HC908Family(),  PlaceholderFamilies()};
  return families;
}

const TFamilyRegistration* FamilyOfClass(const std::string& classCode) {
  for (const TFamilyRegistration& family : Families())
    for (const TFamilyClass& c : family.Classes)
      if (c.ClassCode == classCode) return &family;
  return nullptr;
}

void RegisterFamilyClasses(TDeviceList& list) {
  for (const TFamilyRegistration& family : Families())
    for (const TFamilyClass& c : family.Classes)
      list.RegisterClass(c.ClassCode, c.Factory);
}

std::unique_ptr<TDeviceList> CreateDeviceList() {
  auto list = std::make_unique<TDeviceList>();
  RegisterFamilyClasses(*list);
  for (const TDevInfo& row : BuiltInCatalogue())
    list->AddDevInfo(row);
  return list;
}

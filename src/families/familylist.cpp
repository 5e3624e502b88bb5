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
TFamilyRegistration HC12Family();
TFamilyRegistration PICFamily();
TFamilyRegistration AtmelFamily();
TFamilyRegistration NecFamily();
TFamilyRegistration TMS370Family();
TFamilyRegistration ST6Family();
TFamilyRegistration CR16Family();
TFamilyRegistration HC908Family();

const std::vector<TFamilyRegistration>& Families() {
  static const std::vector<TFamilyRegistration> families = {
      I2CFamily(),    MicrowireFamily(), SpiFamily(),  MisMemFamily(), HC05Family(),
      HC11Family(),   HC12Family(),      PICFamily(),  AtmelFamily(),  NecFamily(),
      TMS370Family(), ST6Family(),       CR16Family(), HC908Family()};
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

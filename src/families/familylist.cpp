#include "families/familyclasses.h"

#include "devices/catalogue.h"
#include "families/familyregistry.h"

// Each family's registration, defined in its own unit. A family of the program
// adds its line here and below; one built in from files of its own uses a
// TFamilyRegistrar instead.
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

namespace {
// Filled by static objects before main; read on the first look-up.
std::vector<TFamilyRegistration (*)()>& Registered() {
  static std::vector<TFamilyRegistration (*)()> registered;
  return registered;
}

std::vector<TFamilyRegistration>& AllFamilies() {
  static std::vector<TFamilyRegistration> families = [] {
    std::vector<TFamilyRegistration> list = {
        I2CFamily(),    MicrowireFamily(), SpiFamily(),  MisMemFamily(), HC05Family(),
        HC11Family(),   HC12Family(),      PICFamily(),  AtmelFamily(),  NecFamily(),
        TMS370Family(), ST6Family(),       CR16Family(), HC908Family()};
    for (auto make : Registered())
      list.push_back(make());
    Registered().clear();
    return list;
  }();
  return families;
}

bool& FamiliesMade() {
  static bool made = false;
  return made;
}
} // namespace

TFamilyRegistrar::TFamilyRegistrar(TFamilyRegistration (*make)()) {
  if (FamiliesMade())
    AllFamilies().push_back(make()); // a look-up came first: no family may go missing
  else
    Registered().push_back(make);
}

const std::vector<TFamilyRegistration>& Families() {
  FamiliesMade() = true;
  return AllFamilies();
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
  for (const TFamilyRegistration& family : Families())
    for (const TDevInfo& row : family.Rows)
      list->AddDevInfo(row);
  return list;
}

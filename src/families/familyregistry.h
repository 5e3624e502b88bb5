#pragma once

#include <memory>
#include <string>
#include <vector>

#include "devices/devlist.h"

// What a device family tells the rest of the program about itself, in one
// place in its own unit: its classes by class code, and the memory panel its
// devices bring to the front. The device registry is filled from these; the
// virtual module keeps the matching target parts under the same class codes.
struct TFamilyClass {
  std::string ClassCode; // the catalogue's four-letter code ("i2cn")
  TDeviceFactory Factory;
};

struct TFamilyRegistration {
  std::string Name;      // "I2C memories", for messages and tests
  std::string PanelKind; // the memory panel's kind; empty while the family has none
  std::vector<TFamilyClass> Classes;
  // Catalogue rows the family brings itself (its device-box group row too, if
  // it has one of its own), loaded after the built-in table.
  std::vector<TDevInfo> Rows = {};
};

// A family built into a program from files of its own (a test family, an
// example) registers itself with one static object instead of a line in
// familylist.cpp: `const TFamilyRegistrar kx1(KX1Family);`. Its registration
// is made on the first look-up, after the program's own families.
struct TFamilyRegistrar {
  explicit TFamilyRegistrar(TFamilyRegistration (*make)());
};

template <class T> TDeviceFactory FactoryOf() {
  return [](const TDevInfo& info) { return std::make_unique<T>(info); };
}

// Every family of the program (familylist.cpp lists them), then the registered ones.
const std::vector<TFamilyRegistration>& Families();
// The family a class code belongs to; nullptr for an unknown code.
const TFamilyRegistration* FamilyOfClass(const std::string& classCode);

#include "shell/programmeropt.h"

void TProgrammerOptions::Load(const TSettingsStore& store) {
  TProgrammerOptions d;
  ProgramConfirmation = ReadBool(store, Section, "ProgramConfirmation", d.ProgramConfirmation);
  ProgramModifiedOnlyDef =
      ReadBool(store, Section, "ProgramModifiedOnlyDef", d.ProgramModifiedOnlyDef);
  VerifyAfterProgram = ReadBool(store, Section, "VerifyAfterProgram", d.VerifyAfterProgram);
  UpdateUrl = ReadText(store, Section, "UpdateUrl", d.UpdateUrl);
}

void TProgrammerOptions::Save(TSettingsStore& store) const {
  WriteBool(store, Section, "ProgramConfirmation", ProgramConfirmation);
  WriteBool(store, Section, "ProgramModifiedOnlyDef", ProgramModifiedOnlyDef);
  WriteBool(store, Section, "VerifyAfterProgram", VerifyAfterProgram);
  store.WriteString(Section, "UpdateUrl", UpdateUrl);
}

#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../families/familyrig.h"
#include "scripting/passcript.h"
#include "scripting/scriptapi.h"

// A 24C02 on a programmer page over the virtual module, the registry the
// scripts see, and a fresh Pascal Script host whose runs add their lines to
// the recorded message panel.
class TScriptFixture : public ::testing::Test {
protected:
  TFamilyRig Rig{"i2cn02"};
  kv::script::TScriptApi& Api = kv::script::ScriptApi();
  kv::script::TPasScript Host;

  TScriptFixture() {
    SetDeviceList(Rig.List.get());
    Rig.V.Rec.ActivePage = &Rig.Page;
    Rig.Buffer.SetLastIndex(255);
    Rig.V.Rec.Lines.clear();
    Api.ClearProductInfo();
  }
  ~TScriptFixture() override {
    SetDeviceList(nullptr);
    Api.InputBox = nullptr;
    Api.MessageBox = nullptr;
    Api.OpenFileByExtension = nullptr;
    Api.DevScriptFolder = nullptr;
  }

  std::vector<std::string>& Lines() { return Rig.V.Rec.Lines; }
  // Runs a script page "t.ksc"; the lines the script added, without the host's.
  bool Run(const std::string& body, const std::string& path = "/scripts/t.ksc") {
    Lines().clear();
    return Host.RunPage(path, body);
  }
  // The lines between the host's "Executing" line and its last line.
  std::vector<std::string> ScriptLines() const {
    const auto& l = Rig.V.Rec.Lines;
    if (l.size() < 2) return {};
    return {l.begin() + 1, l.end() - 1};
  }
  // The last line of a failed run.
  std::string ErrorLine() const { return Rig.V.Rec.Lines.empty() ? "" : Rig.V.Rec.Lines.back(); }
};

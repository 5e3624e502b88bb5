// The four-dialect host: its binding module, var parameters and events in
// every dialect, Stop, the example device scripts and their actions.
#include "scriptfixture.h"

#include "scripting/devscriptimport.h"
#include "scripting/engine/library.h"
#include "scripting/fastscript.h"
#include "shell/aboutlist.h"
#include "support/tempdir.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using kv::script::TFastScript;
using kv::script::TScriptLibrary;

const std::string Examples = std::string(KV_TEST_DATA) + "/../../packaging/DeviceScripts";

class TFastHost : public TScriptFixture {
protected:
  TFastScript Fs;

  ~TFastHost() override { SetActionScriptRunner(nullptr); }

  // Runs a page in the syntax given, e.g. "JScript"; its lines as Run's.
  bool RunFs(const std::string& syntax, const std::string& text,
             const std::string& path = "/scripts/t.js", TFastScript::TCaret* caret = nullptr) {
    Lines().clear();
    EXPECT_TRUE(Fs.SetSyntaxName(syntax));
    return Fs.RunPage(path, text, caret);
  }
  TDevice* Named(const std::string& name) {
    const int i = Rig.List->IndexOfName(name);
    return i >= 0 ? (*Rig.List)[i] : nullptr;
  }
};

TEST_F(TFastHost, TheBindingModuleDeclaresItsConstantsFunctionsAndClassesInOrder) {
  const auto& entries = Fs.Engine().Library().Entries();
  const auto first = std::find_if(entries.begin(), entries.end(),
                                  [](const auto& e) { return e->Name == "MB_OK"; });
  ASSERT_NE(first, entries.end());
  std::vector<std::string> names;
  for (auto it = first; it != entries.end(); ++it)
    if ((*it)->Kind != TScriptLibrary::TKind::Type) names.push_back((*it)->Name);
  const std::vector<std::string> expected = {"MB_OK",
                                             "MB_OKCANCEL",
                                             "MB_ABORTRETRYIGNORE",
                                             "MB_YESNOCANCEL",
                                             "MB_YESNO",
                                             "MB_RETRYCANCEL",
                                             "MB_ICONHAND",
                                             "MB_ICONQUESTION",
                                             "MB_ICONEXCLAMATION",
                                             "MB_ICONASTERISK",
                                             "MB_USERICON",
                                             "MB_ICONWARNING",
                                             "MB_ICONERROR",
                                             "MB_ICONINFORMATION",
                                             "MB_ICONSTOP",
                                             "IDOK",
                                             "IDCANCEL",
                                             "IDABORT",
                                             "IDRETRY",
                                             "IDIGNORE",
                                             "IDYES",
                                             "IDNO",
                                             "HideDeviceOrGroup",
                                             "ShowDeviceOrGroup",
                                             "AddDeviceGroup",
                                             "AddDevice",
                                             "AddAction",
                                             "GetDevice",
                                             "ProgramDevice",
                                             "ReadDevice",
                                             "VerifyDevice",
                                             "BlankCheckDevice",
                                             "MsgBox",
                                             "AddMsg",
                                             "ClearMsgs",
                                             "GetKVSPSerialNumber",
                                             "RefreshHexEdit",
                                             "GetByteHexEdit",
                                             "GetWordHexEdit",
                                             "GetDWordHexEdit",
                                             "SetByteHexEdit",
                                             "SetWordHexEdit",
                                             "SetDWordHexEdit",
                                             "GetSizeHexEdit",
                                             "SetProgramModifiedOnly",
                                             "SetProgramRange",
                                             "SelectEEPROMRange",
                                             "SelectAllMemoryRange",
                                             "SetHC08SecurityBytes",
                                             "SetHC08Baud",
                                             "IntToHex",
                                             "SetProductInfo",
                                             "InBox",
                                             "GetButton",
                                             "TDevice",
                                             "TXHexEdit",
                                             "AddOpenFileAction",
                                             "OpenFile"};
  EXPECT_EQ(names, expected);
  // The completion list shows these texts as they are.
  const auto text = [&](const std::string& name) {
    for (const auto& e : entries)
      if (e->Name == name && e->Function) return e->Function->Declaration;
    return std::string();
  };
  EXPECT_EQ(text("AddDevice"), "function AddDevice( DeviceName, Description, GroupName, "
                               "InheritedDeviceName: string ): boolean");
  EXPECT_EQ(text("SetHC08Baud"), "function SetHC08Baud( Baud_Hz: string ): boolean;");
  EXPECT_EQ(text("ClearMsgs"), "procedure ClearMsgs");
  const auto* device = Fs.Engine().Library().FindClass("TDevice");
  const auto* hex = Fs.Engine().Library().FindClass("TXHexEdit");
  ASSERT_TRUE(device && hex);
  EXPECT_EQ(device->Parent->Name, "TPersistent");
  EXPECT_EQ(hex->Parent->Name, "TCustomControl");
}

// One script per dialect: a constant, GetDevice's and InBox's var
// parameters (found and not found), and OnSelectDevice set for later.
struct TDialectCase {
  const char* Syntax;
  const char* Source;
};

class TFastDialects : public TFastHost, public ::testing::WithParamInterface<TDialectCase> {};

TEST_P(TFastDialects, ReachTheProgramWithVarParametersAndTheSelectionEvent) {
  std::vector<std::string> asked;
  Api.InputBox = [&asked](const std::string& caption, const std::string& label, std::string& text) {
    asked = {caption, label, text};
    text = "typed";
    return true;
  };
  ASSERT_TRUE(RunFs(GetParam().Syntax, GetParam().Source)) << testing::PrintToString(Lines());
  EXPECT_EQ(ScriptLines(), (std::vector<std::string>{"64", "24C02", "24C02", "typed"}));
  EXPECT_EQ(asked, (std::vector<std::string>{"Cap", "Label", "start"}));
  // The handler runs each time the device is attached, long after the run.
  Lines().clear();
  Rig.Page.AttachDevice(Named("24C04"));
  Rig.Page.AttachDevice(Named("24C02"));
  Rig.Page.AttachDevice(Named("24C04"));
  Rig.Page.AttachDevice(Named("24C02"));
  EXPECT_EQ(Lines(), (std::vector<std::string>{"selected 24C02", "selected 24C02"}));
}

INSTANTIATE_TEST_SUITE_P(
    FourDialects, TFastDialects,
    ::testing::Values(
        TDialectCase{"JScript", "function Selected(device, programmer, connections) {\n"
                                "  AddMsg(\"selected \" + device.Name);\n}\n"
                                "AddMsg(\"\" + MB_ICONASTERISK);\nvar d;\n"
                                "if (GetDevice(\"24C02\", d)) AddMsg(d.Name);\n"
                                "if (!GetDevice(\"nothing\", d)) AddMsg(d.Name);\n"
                                "var v = \"start\";\nif (InBox(\"Cap\", \"Label\", v)) AddMsg(v);\n"
                                "d.OnSelectDevice = Selected;\n"},
        TDialectCase{"C++Script",
                     "void Selected(TDevice device, TWinControl p, TWinControl c) {\n"
                     "  AddMsg(\"selected \" + device.Name);\n}\n"
                     "{\n  AddMsg(IntToStr(MB_ICONASTERISK));\n  TDevice d;\n"
                     "  if (GetDevice(\"24C02\", d)) AddMsg(d.Name);\n"
                     "  if (!GetDevice(\"nothing\", d)) AddMsg(d.Name);\n"
                     "  string v = \"start\";\n  if (InBox(\"Cap\", \"Label\", v)) AddMsg(v);\n"
                     "  d.OnSelectDevice = Selected;\n}\n"},
        TDialectCase{"BasicScript",
                     "Sub Selected(device, programmer, connections)\n"
                     "  AddMsg \"selected \" & device.Name\nEnd Sub\n"
                     "AddMsg \"\" & MB_ICONASTERISK\nDim d\n"
                     "If GetDevice(\"24C02\", d) Then AddMsg d.Name\n"
                     "If Not GetDevice(\"nothing\", d) Then AddMsg d.Name\n"
                     "Dim v\nv = \"start\"\nIf InBox(\"Cap\", \"Label\", v) Then AddMsg v\n"
                     "d.OnSelectDevice = AddressOf Selected\n"},
        TDialectCase{"PascalScript",
                     "procedure Selected(Device: TDevice; P, C: TWinControl);\nbegin\n"
                     "  AddMsg('selected ' + Device.Name);\nend;\n"
                     "var d: TDevice; v: string;\nbegin\n  AddMsg(IntToStr(MB_ICONASTERISK));\n"
                     "  if GetDevice('24C02', d) then AddMsg(d.Name);\n"
                     "  if not GetDevice('nothing', d) then AddMsg(d.Name);\n"
                     "  v := 'start';\n  if InBox('Cap', 'Label', v) then AddMsg(v);\n"
                     "  d.OnSelectDevice := @Selected;\nend.\n"}),
    [](const auto& info) {
      std::string name = info.param.Syntax;
      name.erase(std::remove(name.begin(), name.end(), '+'), name.end());
      return name;
    });

TEST_F(TFastHost, InBoxCancelledLeavesTheVariable) {
  Api.InputBox = [](const std::string&, const std::string&, std::string& text) {
    text = "ignored";
    return false;
  };
  ASSERT_TRUE(RunFs("JScript", "var v = \"kept\";\nif (!InBox(\"c\", \"l\", v)) AddMsg(v);"))
      << ErrorLine();
  EXPECT_EQ(ScriptLines(), std::vector<std::string>{"kept"});
}

TEST_F(TFastHost, StopEndsAnEndlessLoopInEveryDialect) {
  const std::pair<const char*, const char*> loops[] = {
      {"JScript", "var n = 0;\nwhile (true) {\n  n++;\n}\n"},
      {"C++Script", "{\n  int n = 0;\n  while (true) {\n    n++;\n  }\n}\n"},
      {"BasicScript", "Dim n\nDo\n  n = n + 1\nLoop\n"},
      {"PascalScript", "var n: integer;\nbegin\n  while true do\n    n := n + 1;\nend.\n"},
  };
  for (const auto& [syntax, source] : loops) {
    SCOPED_TRACE(syntax);
    int pumps = 0;
    bool nestedRan = true;
    Rig.V.Rec.OnPump = [&] {
      if (++pumps == 200) {
        // A second run waits for this one.
        nestedRan = Fs.RunPage("/scripts/other.js", "AddMsg(\"nested\");");
        Fs.Stop();
      }
    };
    EXPECT_FALSE(RunFs(syntax, source));
    Rig.V.Rec.OnPump = nullptr;
    EXPECT_FALSE(nestedRan);
    EXPECT_FALSE(Fs.IsRunning());
    ASSERT_EQ(Lines().size(), 3u);
    EXPECT_EQ(Lines()[0], "Compiled OK, Running...");
    EXPECT_EQ(Lines()[1], "Script stopped");
    EXPECT_EQ(Lines()[2].rfind("Executed in ", 0), 0u) << Lines()[2];
  }
}

TEST_F(TFastHost, ACompileErrorPutsTheCaretOnItAndARuntimeErrorIsReported) {
  TFastScript::TCaret caret;
  EXPECT_FALSE(RunFs("JScript", "var a = 1;\nvar b = 2;\nvar c = a +* b;\n", "/s/bad.js", &caret));
  ASSERT_EQ(Lines().size(), 1u);
  EXPECT_EQ(Lines()[0].rfind("bad.js: ", 0), 0u) << Lines()[0];
  EXPECT_EQ(caret.Line, 3);
  EXPECT_GT(caret.Col, 0);
  EXPECT_FALSE(RunFs("BasicScript", "AddMsg \"before\"\nAddDevice \"\", \"d\", \"g\", \"\"\n"));
  EXPECT_EQ(ScriptLines(), (std::vector<std::string>{"before", "Unnamed device"}));
}

TEST_F(TFastHost, DevicesAreNotMadeWithTheConstructor) {
  const std::pair<const char*, const char*> cases[] = {
      {"JScript", "var d = new TDevice();\nAddMsg(\"made\");"},
      {"PascalScript", "var d: TDevice;\nbegin\n  d := TDevice.Create;\n  AddMsg('made');\nend."},
  };
  const std::size_t devices = Rig.List->Count();
  for (const auto& [syntax, source] : cases) {
    SCOPED_TRACE(syntax);
    EXPECT_FALSE(RunFs(syntax, source));
    EXPECT_EQ(ScriptLines(),
              std::vector<std::string>{
                  "TDevice.Create is not available: devices are made with AddDevice"});
  }
  EXPECT_EQ(static_cast<std::size_t>(Rig.List->Count()), devices);
}

TEST_F(TFastHost, TheBufferChangeEventRunsAfterThePagesOwnHandler) {
  std::vector<std::string> order;
  Rig.Buffer.OnChange = [&order](TXHexEdit&, std::uint8_t, std::int32_t) {
    order.push_back("page");
  };
  ASSERT_TRUE(RunFs("JScript", "function Changed(sender, data, offset) {\n"
                               "  AddMsg(\"changed \" + offset + \" \" + data);\n}\n"
                               "var d;\nGetDevice(\"24C02\", d);\nd.XHexEdit.OnChange = Changed;\n"
                               "d.XHexEdit = null;\n"
                               "if (d.XHexEdit != null) AddMsg(\"buffer kept\");\n"))
      << ErrorLine();
  EXPECT_EQ(ScriptLines(), std::vector<std::string>{"buffer kept"});
  Lines().clear();
  Rig.Buffer.TypeChar('7');
  EXPECT_EQ(order, std::vector<std::string>{"page"});
  EXPECT_EQ(Lines(), std::vector<std::string>{"changed 0 7"});
  // Taking the handler away gives the page its own back.
  ASSERT_TRUE(RunFs("JScript", "var d;\nGetDevice(\"24C02\", d);\nd.XHexEdit.OnChange = null;\n"))
      << ErrorLine();
  Lines().clear();
  Rig.Buffer.TypeChar('1');
  EXPECT_EQ(order, (std::vector<std::string>{"page", "page"}));
  EXPECT_TRUE(Lines().empty());
}

TEST_F(TFastHost, OpenFileOpensTheFileAsThePascalScriptVersionDoes) {
  std::vector<std::string> opened;
  Api.OpenFileByExtension = [&opened](const std::string& path) {
    opened.push_back(path);
    return true;
  };
  const fs::path dir = TestTempPath("fsopen");
  fs::create_directories(dir);
  std::ofstream(dir / "notes.txt") << "notes";
  ASSERT_TRUE(RunFs("C++Script",
                    "{\n  if (OpenFile(\"notes.txt\")) AddMsg(\"opened\");\n"
                    "  AddOpenFileAction(\"Notes\", \"24C02\", \"notes.txt\");\n}\n",
                    (dir / "t.cpp").string()))
      << ErrorLine();
  EXPECT_EQ(ScriptLines(), std::vector<std::string>{"opened"});
  TDevice* d = Named("24C02");
  const int i = d->DevActionList->IndexOfCaption("Notes");
  ASSERT_GE(i, 0);
  (*d->DevActionList)[i]->Execute();
  const std::string path = (dir / "notes.txt").string();
  EXPECT_EQ(opened, (std::vector<std::string>{path, path}));
  fs::remove_all(dir);
}

// The example device script in each language: the same group, devices and
// action, and the action works after other scripts have run.
class TExampleScripts : public TFastHost,
                        public ::testing::WithParamInterface<std::pair<const char*, int>> {};

TEST_P(TExampleScripts, AddTheSameGroupDevicesAndAWorkingAction) {
  const auto [file, language] = GetParam();
  kv::script::TDevScriptImport import(Host, Api, Fs);
  // One language is imported from the folder; the others are kept beside it for reading.
  import.Folder = language == 0 ? Examples : Examples + "/OtherLanguages";
  ASSERT_TRUE(import.ImportFile(file)) << (import.Messages.empty() ? "" : import.Messages.back());
  EXPECT_EQ(import.Messages, std::vector<std::string>{std::string(file) + ": Successful"});

  TDevice* group = Named("Example Parts");
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->Descr, "Parts added by the example device scripts");
  for (const char* base : {"24C08", "93C46"}) {
    SCOPED_TRACE(base);
    TDevice* d = Named(std::string("Example") + base);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->DevClass, Named(base)->DevClass);
    EXPECT_EQ(d->InheritedDevName, base);
    EXPECT_EQ(d->DevFilter, group->GroupFilter + TDevGroup{static_cast<int>(oAllDev)});
    ASSERT_EQ(d->DevActionList->Count(), 1);
    const TDevAction* action = (*d->DevActionList)[0];
    EXPECT_EQ(action->Caption, "Show buffer");
    EXPECT_EQ(action->Language, language);
    EXPECT_EQ(action->ScriptName, file);
  }
  EXPECT_EQ(Api.ProductName.rfind("Example Parts (", 0), 0u) << Api.ProductName;
  EXPECT_EQ(AboutComponents().Description(Api.ProductName), Api.ProductDescription);

  // Both engines have compiled and run other scripts since.
  kv::script::InstallActionRunner(Host, Fs);
  ASSERT_TRUE(Run("begin AddMsg('other'); end."));
  ASSERT_TRUE(RunFs("BasicScript", "AddMsg \"other\""));
  Rig.Buffer.SetByte(0, 0xA5);
  Lines().clear();
  (*Named("Example24C08")->DevActionList)[0]->Execute();
  EXPECT_EQ(Lines(), std::vector<std::string>{"Example: 256 bytes, first byte A5h"});
}

INSTANTIATE_TEST_SUITE_P(
    FiveLanguages, TExampleScripts,
    ::testing::Values(std::pair<const char*, int>{"ExampleParts.kds", 0},
                      std::pair<const char*, int>{"ExampleParts_PascalScript.kds", 1},
                      std::pair<const char*, int>{"ExampleParts_JScript.kds", 2},
                      std::pair<const char*, int>{"ExampleParts_CppScript.kds", 3},
                      std::pair<const char*, int>{"ExampleParts_BasicScript.kds", 4}),
    [](const auto& info) { return "Language" + std::to_string(info.param.second); });

TEST_F(TFastHost, AnActionIsRefusedWhileEitherHostRunsAScript) {
  kv::script::TDevScriptImport import(Host, Api, Fs);
  import.Folder = Examples + "/OtherLanguages";
  ASSERT_TRUE(import.ImportFile("ExampleParts_JScript.kds"));
  kv::script::InstallActionRunner(Host, Fs);
  TDevAction* action = (*Named("Example24C08")->DevActionList)[0];
  bool fired = false;
  Rig.V.Rec.OnPump = [&] {
    if (fired || !(Host.IsRunning() || Fs.IsRunning())) return;
    fired = true;
    action->Execute();
  };
  const std::string refused = "ShowBuffer: a script is running; the action was not started";
  ASSERT_TRUE(Run("begin\n  AddMsg('pascal');\nend."));
  EXPECT_EQ(ScriptLines(), (std::vector<std::string>{refused, "pascal"}));
  fired = false;
  ASSERT_TRUE(RunFs("JScript", "AddMsg(\"jscript\");"));
  Rig.V.Rec.OnPump = nullptr;
  EXPECT_EQ(ScriptLines(), (std::vector<std::string>{refused, "jscript"}));
}

} // namespace

// Device scripts imported from a folder: what the import dialog lists, the
// devices and actions they leave behind, and the About box's entries.
#include "scriptfixture.h"

#include "scripting/devscriptimport.h"
#include "shell/aboutlist.h"
#include "support/tempdir.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using kv::script::TDevScriptImport;

class TDevScripts : public TScriptFixture {
protected:
  fs::path Dir = TestTempPath("devscripts");
  TDevScriptImport Import{Host, Api};

  TDevScripts() {
    fs::remove_all(Dir);
    fs::create_directories(Dir / "sub");
  }
  ~TDevScripts() override {
    fs::remove_all(Dir);
    SetActionScriptRunner(nullptr);
  }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(Dir / name, std::ios::binary) << text;
  }
  TDevice* Named(const std::string& name) {
    const int i = Rig.List->IndexOfName(name);
    return i >= 0 ? (*Rig.List)[i] : nullptr;
  }
  bool ImportOne(const std::string& name) {
    Import.Folder = Dir.string();
    return Import.ImportFile(name);
  }
};

const char* const GoodScript =
    "var Count: integer;\n"
    "procedure Hello;\nbegin\n  AddMsg('hello from ' + IntToStr(Count));\nend;\n"
    "begin\n  Count := 7;\n  SetProductInfo('Lab parts', 'Our own EEPROMs');\n"
    "  AddDeviceGroup('Lab', 'lab parts');\n"
    "  AddDevice('Lab24C02', 'a 24C02 of ours', 'Lab', '24C02');\n"
    "  AddAction('Say hello', 'Hello', 'Lab24C02');\nend.";

TEST_F(TDevScripts, LanguageIsTakenFromTheFirstNonBlankLine) {
  const std::pair<const char*, int> cases[] = {
      {"\n  \n# Language  JScript\nvar x;", 2},
      {"#LANGUAGE PascalScript\nbegin end.", 1},
      {"#language c++script", 3},
      {"#language basicscript", 4},
      {"#language cobol\nbegin end.", 0},
      {"begin end.", 0},
      {" \n\t\n", 5},
      {"", 5},
  };
  for (const auto& [text, language] : cases)
    EXPECT_EQ(TDevScriptImport::LanguageOf(text), language) << text;
}

TEST_F(TDevScripts, OnlyDeviceScriptFilesOfTheFolderItselfAreListed) {
  Write("a.kds", "begin end.");
  Write("B.KDX", "x");
  Write(".hidden.kds", "begin end.");
  Write("notes.txt", "x");
  std::ofstream(Dir / "sub" / "c.kds") << "begin end.";
  auto files = TDevScriptImport::ListFiles(Dir.string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"B.KDX", "a.kds"}));
  EXPECT_TRUE(TDevScriptImport::ListFiles((Dir / "missing").string()).empty());
  EXPECT_FALSE(Import.Prepare((Dir / "missing").string()));
}

TEST_F(TDevScripts, AGoodScriptAddsItsDevicesItsProductAndAWorkingAction) {
  Write("lab.kds", GoodScript);
  ASSERT_TRUE(ImportOne("lab.kds"));
  EXPECT_EQ(Import.Messages, std::vector<std::string>{"lab.kds: Successful"});
  TDevice* d = Named("Lab24C02");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(AboutComponents().Description("Lab parts"), "Our own EEPROMs");
  ASSERT_EQ(d->DevActionList->Count(), 1);
  EXPECT_EQ((*d->DevActionList)[0]->ScriptName, "lab.kds");

  // The action runs the kept code after another script was compiled and run.
  kv::script::InstallActionRunner(Host);
  ASSERT_TRUE(Run("begin AddMsg('other'); end."));
  Lines().clear();
  (*d->DevActionList)[0]->Execute();
  EXPECT_EQ(Lines(), std::vector<std::string>{"hello from 0"});
}

TEST_F(TDevScripts, ProductInfoDefaultsToTheFileNameAndDeviceScript) {
  Write("plain.kds", "begin SetProductInfo('', ''); end.");
  Write("silent.kds", "begin end.");
  ASSERT_TRUE(ImportOne("plain.kds"));
  EXPECT_EQ(AboutComponents().Description("plain.kds"), "Device Script");
  ASSERT_TRUE(ImportOne("silent.kds"));
  EXPECT_EQ(AboutComponents().Description("silent.kds"), "Device Script");
}

TEST_F(TDevScripts, FailuresAreListedAndTheOtherScriptsStillImport) {
  Write("1bad.kds", "begin\n  AddMsg(;\nend.");
  Write("2err.kds", "begin\n  AddDevice('', '', 'Lab', '');\nend.");
  Write("3enc.kdx", "\x01\x02\x03");
  Write("4js.kds", "#language JScript\nAddMsg(\"x\");");
  Write("4jsbad.kds", "#language JScript\nAddDevice(\"\", \"\", \"Lab\", \"\");");
  Write("4vbbad.kds", "#language BasicScript\n\nAddMsg(");
  Write("5empty.kds", "\n\n");
  Write("6lab.kds", GoodScript);
  ASSERT_TRUE(Import.Prepare(Dir.string()));
  std::sort(Import.Files.begin(), Import.Files.end());
  EXPECT_FALSE(Import.ImportAll());
  EXPECT_TRUE(Import.Done);
  ASSERT_GE(Import.Messages.size(), 5u);
  EXPECT_EQ(Import.Messages[0].rfind("1bad.kds: Compiler: ", 0), 0u) << Import.Messages[0];
  const auto has = [this](const std::string& prefix) {
    return std::any_of(Import.Messages.begin(), Import.Messages.end(),
                       [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  };
  EXPECT_TRUE(has("2err.kds: Unnamed device at 0."));
  EXPECT_TRUE(has("3enc.kdx: not importable: enciphered device scripts are not supported"));
  // The four dialects import as well, with the same lines when they fail.
  EXPECT_TRUE(has("4js.kds: Successful"));
  EXPECT_TRUE(has("4jsbad.kds: Unnamed device at 0."));
  EXPECT_TRUE(has("4vbbad.kds: Compiler: [Error] (3:"));
  EXPECT_FALSE(has("5empty.kds"));
  EXPECT_EQ(Import.Messages.back(), "6lab.kds: Successful");
  EXPECT_NE(Named("Lab24C02"), nullptr);
  // A second close request imports nothing again.
  const auto before = Import.Messages.size();
  EXPECT_TRUE(Import.ImportAll());
  EXPECT_EQ(Import.Messages.size(), before);
}

TEST_F(TDevScripts, AnActionChosenWhileAScriptRunsIsRefused) {
  Write("lab.kds", GoodScript);
  ASSERT_TRUE(ImportOne("lab.kds"));
  kv::script::InstallActionRunner(Host);
  TDevAction* action = (*Named("Lab24C02")->DevActionList)[0];
  bool fired = false;
  Rig.V.Rec.OnPump = [&] {
    if (fired) return;
    fired = true;
    action->Execute();
  };
  ASSERT_TRUE(Run("begin\n  AddMsg('running');\nend."));
  Rig.V.Rec.OnPump = nullptr;
  EXPECT_EQ(ScriptLines(),
            (std::vector<std::string>{"Hello: a script is running; the action was not started",
                                      "running"}));
}

} // namespace

namespace {

TEST_F(TDevScripts, TheShippedScriptAdaptsTheProgramButtonWhenItsDeviceIsAttached) {
  Import.Folder = std::string(KV_TEST_DATA) + "/../../packaging/DeviceScripts";
  ASSERT_TRUE(Import.ImportFile("CheckedRead.kds")) << Import.Messages.back();
  TDevice* d = Named("Checked24C04");
  ASSERT_NE(d, nullptr);
  Lines().clear();
  Rig.Page.AttachDevice(d);
  EXPECT_EQ(Lines(), std::vector<std::string>{"Checked24C04: WP must be tied low to program"});
  Lines().clear();
  Rig.V.Rec.Answers = {TAnswer::No};
  EXPECT_TRUE(Rig.Frame().ProgramBtn.Click());
  EXPECT_EQ(Lines(), std::vector<std::string>{"Checked24C04: tie WP low first"});
  EXPECT_EQ(Rig.V.Rec.Boxes, std::vector<std::string>{"Checked 24C04|WP tied low?"});

  // After "Yes" the part is programmed by the button's own handler, and the
  // script's question stays on the button for the next press.
  std::string error;
  ASSERT_TRUE(Rig.Socket->Insert(SocketPartOf(*d), error)) << error;
  Lines().clear();
  Rig.V.Rec.Answers = {TAnswer::Yes, TAnswer::Yes};
  Rig.Buffer.Data()[0x10] = 0x5A;
  EXPECT_TRUE(Rig.Frame().ProgramBtn.Click());
  ASSERT_FALSE(Lines().empty());
  EXPECT_EQ(Lines().back().rfind("Programming: Success", 0), 0u) << Lines().back();
  Lines().clear();
  Rig.V.Rec.Answers = {TAnswer::No};
  EXPECT_TRUE(Rig.Frame().ProgramBtn.Click());
  EXPECT_EQ(Lines(), std::vector<std::string>{"Checked24C04: tie WP low first"});
}

TEST_F(TDevScripts, ALoopingScriptIsStoppedAtTheTimeLimitAndTheOthersStillImport) {
  Write("1loop.kds", "begin\n  while True do ;\nend.");
  Write("2lab.kds", GoodScript);
  ASSERT_TRUE(Import.Prepare(Dir.string()));
  std::sort(Import.Files.begin(), Import.Files.end());
  Import.TimeLimitMs = 200;
  EXPECT_FALSE(Import.ImportAll());
  ASSERT_GE(Import.Messages.size(), 2u);
  EXPECT_EQ(Import.Messages.front().rfind("1loop.kds: stopped:", 0), 0u) << Import.Messages.front();
  EXPECT_EQ(Import.Messages.back(), "2lab.kds: Successful");
}

TEST_F(TDevScripts, TheSelectHandlerRunsAfterTheFamilysOwnSetUp) {
  // The handler a script puts on the HC908's "Erase Flash" survives the family's set-up.
  Write("hc908.kds", "procedure Mine(Sender: TObject);\nbegin\n  AddMsg('mine');\nend;\n"
                     "procedure Selected(Device: TDevice; P, C: TWinControl);\n"
                     "var B: TButton;\nbegin\n  B := GetButton('Erase Flash');\n"
                     "  if B <> nil then B.OnClick := @Mine;\nend;\n"
                     "var D: TDevice;\nbegin\n  AddDeviceGroup('Lab', 'lab parts');\n"
                     "  AddDevice('My908', 'x', 'Lab', 'MC68HC908AZ60');\n"
                     "  if GetDevice('My908', D) then D.OnSelectDevice := @Selected;\nend.");
  ASSERT_TRUE(ImportOne("hc908.kds")) << Import.Messages.back();
  Rig.Page.AttachDevice(Named("My908"));
  TPanel* front = Rig.Page.FrontPanel();
  ASSERT_NE(front, nullptr);
  TPanelButton* erase = front->FindButton("Erase Flash");
  ASSERT_NE(erase, nullptr);
  ASSERT_TRUE(erase->OnClick);
  Lines().clear();
  erase->OnClick();
  EXPECT_EQ(Lines(), std::vector<std::string>{"mine"});
}

} // namespace

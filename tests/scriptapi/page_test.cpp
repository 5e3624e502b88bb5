// Page, buffer, message and helper functions on the active programmer page.
#include "scriptfixture.h"

#include "families/e2memframe.h"
#include "families/rangefields.h"
#include "sim/i2ceeprom.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

using TPageFns = TScriptFixture;

TEST_F(TPageFns, WordsAndDoubleWordsInBothByteOrders) {
  Rig.Buffer.SetByte(0x10, 0x78);
  Rig.Buffer.SetByte(0x11, 0x56);
  Rig.Buffer.SetByte(0x12, 0x34);
  Rig.Buffer.SetByte(0x13, 0x12);
  ASSERT_TRUE(Run("begin\n"
                  "  AddMsg(IntToHex(GetWordHexEdit($10, False), 4) + ' ' + "
                  "IntToHex(GetWordHexEdit($10, True), 4));\n"
                  "  AddMsg(IntToHex(GetDWordHexEdit($10, False), 8) + ' ' + "
                  "IntToHex(GetDWordHexEdit($10, True), 8));\n"
                  "  SetWordHexEdit($20, $ABCD, False);\n  SetWordHexEdit($22, $ABCD, True);\n"
                  "  SetDWordHexEdit($30, $01020304, True);\n"
                  "  AddMsg(IntToStr(GetByteHexEdit($20)) + ' ' + IntToStr(GetByteHexEdit(999)) + "
                  "' ' + IntToStr(GetSizeHexEdit));\n"
                  "end."))
      << ErrorLine();
  EXPECT_EQ(ScriptLines(),
            (std::vector<std::string>{"5678 7856", "12345678 78563412", "205 0 256"}));
  const std::uint8_t* d = Rig.Buffer.Data();
  EXPECT_EQ((std::vector<int>{d[0x20], d[0x21], d[0x22], d[0x23]}),
            (std::vector<int>{0xCD, 0xAB, 0xAB, 0xCD}));
  EXPECT_EQ((std::vector<int>{d[0x30], d[0x31], d[0x32], d[0x33]}), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(TPageFns, OffsetsPastTheEndAreRefused) {
  const char* calls[] = {"GetWordHexEdit(255, False)", "GetDWordHexEdit(253, False)",
                         "SetWordHexEdit(255, 1, False)", "SetDWordHexEdit(253, 1, True)",
                         "GetWordHexEdit(-1, False)"};
  for (const char* call : calls) {
    SCOPED_TRACE(call);
    EXPECT_FALSE(Run(std::string("var x: cardinal;\nbegin\n  ") +
                     (std::string(call).rfind("Get", 0) == 0 ? "x := " : "") + call + ";\nend."));
    EXPECT_EQ(ErrorLine().rfind("t.ksc: Invalid Offset at ", 0), 0u) << ErrorLine();
  }
  // The last whole double word is fine.
  EXPECT_TRUE(Run("begin SetDWordHexEdit(252, 0, False); end.")) << ErrorLine();
}

TEST_F(TPageFns, WithoutAProgrammerPageTheBufferAndPageFunctionsRaise) {
  Rig.V.Rec.ActivePage = nullptr;
  const std::pair<const char*, const char*> cases[] = {
      {"RefreshHexEdit", "Hex editor not accessible"},
      {"GetByteHexEdit(0)", "Hex editor not accessible"},
      {"SetByteHexEdit(0, 1)", "Hex editor not accessible"},
      {"GetSizeHexEdit", "Hex editor not accessible"},
      {"ReadDevice", "Programmer page not accessible"},
      {"ProgramDevice", "Programmer page not accessible"},
      {"VerifyDevice", "Programmer page not accessible"},
      {"BlankCheckDevice", "Programmer page not accessible"},
      {"SetProgramModifiedOnly(True)", "Programmer page not accessible"},
      {"GetButton('Read')", "Programmer page not accessible"},
  };
  for (const auto& [call, text] : cases) {
    SCOPED_TRACE(call);
    EXPECT_FALSE(Run(std::string("begin\n  ") + call + ";\nend."));
    EXPECT_EQ(ErrorLine().rfind(std::string("t.ksc: ") + text + " at ", 0), 0u) << ErrorLine();
  }
}

TEST_F(TPageFns, ReadAndProgramPressThePanelsButtons) {
  Rig.Part<TI2CEeprom>()->Memory.assign(256, 0x11);
  ASSERT_TRUE(Run("var i: integer;\nbegin\n"
                  "  if not SetProgramRange(0, $0F) then AddMsg('range refused');\n"
                  "  if ReadDevice then AddMsg(IntToStr(GetByteHexEdit(5)));\n"
                  "  for i := 0 to $0F do SetByteHexEdit(i, i);\n"
                  "  if ProgramDevice then AddMsg('programmed');\n"
                  "  if not BlankCheckDevice then AddMsg('not blank');\n"
                  "  if SetProgramRange(0, $1000) then AddMsg('too far accepted');\n"
                  "  if SelectEEPROMRange or SetHC08Baud('9600') or SetHC08SecurityBytes('') then "
                  "AddMsg('not a 24C02 control');\n"
                  "end."))
      << ErrorLine();
  // The blank check runs too, and a part that holds data is not blank.
  std::vector<std::string> expected{"Reading: Success  Device: 24C02 Range: 0 - 0F", "17",
                                    "Programming: Success  Device: 24C02 Range: 0 - 0F",
                                    "programmed"};
  for (int i = 0; i < 16; ++i) {
    char line[48];
    std::snprintf(line, sizeof line, "Blank Check Error [%X] = %02X", i, i);
    expected.emplace_back(line);
  }
  expected.emplace_back("Blank Checking:  16 Errors Found  Device: 24C02 Range: 0 - 0F");
  expected.emplace_back("not blank");
  EXPECT_EQ(ScriptLines(), expected);
  EXPECT_EQ(Rig.Part<TI2CEeprom>()->Memory[15], 15);
  EXPECT_EQ(Rig.Part<TI2CEeprom>()->Memory[16], 0x11);
}

TEST_F(TPageFns, ModifiedOnlyMarksTheBytesAScriptSets) {
  ASSERT_TRUE(Run("begin\n  SetProgramModifiedOnly(True);\n  SetByteHexEdit(7, $AA);\n"
                  "  SetWordHexEdit(8, $BBBB, False);\nend."))
      << ErrorLine();
  EXPECT_TRUE(Rig.Page.ProgramModifiedOnly);
  EXPECT_TRUE(Rig.Frame().ProgramModifiedOnlyCheck.Checked);
  EXPECT_TRUE(Rig.Page.ModifiedList.Contains(7));
  EXPECT_FALSE(Rig.Page.ModifiedList.Contains(8));
}

TEST_F(TPageFns, AButtonTakenFromThePanelGetsTheScriptsHandler) {
  ASSERT_TRUE(Run("procedure Clicked(Sender: TObject);\nbegin\n"
                  "  AddMsg('clicked ' + TButton(Sender).Caption);\nend;\n"
                  "var b: TButton;\nbegin\n  b := GetButton('Verify');\n"
                  "  if GetButton('No such') = nil then AddMsg('none');\n"
                  "  b.OnClick := @Clicked;\n  b.Caption := 'Check';\nend."))
      << ErrorLine();
  EXPECT_EQ(ScriptLines(), std::vector<std::string>{"none"});
  Lines().clear();
  EXPECT_TRUE(Rig.Frame().VerifyBtn.Click());
  EXPECT_EQ(Lines(), std::vector<std::string>{"clicked Check"});
}

TEST_F(TPageFns, MessagesBoxesAndTheInputBox) {
  Rig.V.Rec.Answers = {TAnswer::Yes};
  Api.InputBox = [](const std::string& caption, const std::string& label, std::string& text) {
    text = caption + "/" + label + "/" + text;
    return label != "cancel";
  };
  ASSERT_TRUE(Run("var v: string;\nbegin\n  AddMsg('gone');\n  ClearMsgs;\n"
                  "  AddMsg(IntToStr(MsgBox('Sure?', 'Q', MB_YESNO or MB_ICONQUESTION)));\n"
                  "  AddMsg(IntToStr(MsgBox('Done', 'I', MB_OK)));\n"
                  "  v := 'x';\n  if InBox('C', 'L', v) then AddMsg(v);\n"
                  "  if not InBox('C', 'cancel', v) then AddMsg(v);\n"
                  "  AddMsg(IntToHex(255, 4) + ' ' + IntToHex(-1, 2));\n"
                  "  AddMsg(GetKVSPSerialNumber);\nend."))
      << ErrorLine();
  // ClearMsgs took the host's "Executing" line with it.
  ASSERT_GE(Lines().size(), 6u);
  const std::vector<std::string> got(Lines().begin(), Lines().begin() + 6);
  char serial[16];
  std::snprintf(serial, sizeof serial, "%08X", static_cast<unsigned>(Link().SerialNumber));
  EXPECT_EQ(got, (std::vector<std::string>{"6", "1", "C/L/x", "C/L/x", "00FF FFFFFFFF", serial}));
  EXPECT_EQ(Rig.V.Rec.Boxes, (std::vector<std::string>{"Q|Sure?", "I|Done"}));
}

TEST_F(TPageFns, FilesResolveBesideTheScriptAndOpenThroughTheProgram) {
  std::vector<std::string> opened;
  Api.OpenFileByExtension = [&opened](const std::string& path) {
    opened.push_back(path);
    return true;
  };
  const std::string dir = ::testing::TempDir() + "scriptapi_files";
  std::filesystem::create_directories(dir);
  { std::ofstream(dir + "/data.hex") << ":00000001FF\n"; }
  ASSERT_TRUE(Run("begin\n  if OpenFile('data.hex') then AddMsg('opened');\n"
                  "  AddOpenFileAction('Open data', '24C02', 'data.hex');\nend.",
                  dir + "/t.ksc"))
      << ErrorLine();
  EXPECT_EQ(opened, std::vector<std::string>{dir + "/data.hex"});
  TDevice* d = Rig.List->FindByID("i2cn02");
  ASSERT_EQ(d->DevActionList->Count(), 1);
  (*d->DevActionList)[0]->Execute();
  EXPECT_EQ(opened.size(), 2u);
  // Deleted since: the action does nothing.
  std::filesystem::remove(dir + "/data.hex");
  (*d->DevActionList)[0]->Execute();
  EXPECT_EQ(opened.size(), 2u);
}

} // namespace

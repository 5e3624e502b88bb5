// The host's run of a script page: its message lines, compile and run-time
// errors, Stop, and the constants every script sees.
#include "scriptfixture.h"

namespace {

using THost = TScriptFixture;

TEST_F(THost, ASuccessfulRunReplacesTheCompilingLineAndReportsTheTime) {
  ASSERT_TRUE(Run("begin\n  AddMsg('hello');\nend."));
  ASSERT_EQ(Lines().size(), 3u);
  EXPECT_EQ(Lines()[0], "t.ksc: Executing... ");
  EXPECT_EQ(Lines()[1], "hello");
  EXPECT_EQ(Lines()[2].rfind("Successful executed in ", 0), 0u) << Lines()[2];
  EXPECT_EQ(Lines()[2].substr(Lines()[2].size() - 3), " ms");
}

TEST_F(THost, ACompileErrorAddsCompilerLinesAndPutsTheCaretOnItsLine) {
  std::string src;
  for (int i = 1; i < 12; ++i)
    src += "{ line " + std::to_string(i) + " }\n";
  src += "begin\n  AddMsg(;\nend.";
  Lines().clear();
  kv::script::TPasScript::TCaret caret;
  EXPECT_FALSE(Host.RunPage("/scripts/bad.ksc", src, &caret));
  ASSERT_GE(Lines().size(), 3u);
  EXPECT_EQ(Lines().front(), "bad.ksc: Compiling... ");
  EXPECT_EQ(Lines()[1].rfind("Compiler: ", 0), 0u);
  EXPECT_EQ(Lines().back(), "bad.ksc: Compiling failed");
  EXPECT_EQ(caret.Line, 13);
}

TEST_F(THost, ARuntimeErrorEndsWithTheNameTextAndPosition) {
  EXPECT_FALSE(Run("begin\n  AddMsg('before');\n  AddDevice('', 'd', 'g', '');\nend."));
  EXPECT_EQ(ScriptLines(), std::vector<std::string>{"before"});
  const std::string expected = "t.ksc: Unnamed device at 0.";
  EXPECT_EQ(ErrorLine().substr(0, expected.size()), expected);
}

TEST_F(THost, StopEndsAnEndlessLoopAndASecondRunWaits) {
  int pumps = 0;
  bool nestedRan = true;
  Rig.V.Rec.OnPump = [&] {
    if (++pumps == 50) {
      // A run started while this one runs does nothing.
      nestedRan = Host.RunPage("/scripts/other.ksc", "begin AddMsg('nested'); end.");
      Host.Stop();
    }
  };
  EXPECT_FALSE(Run("begin\n  while True do\n    ;\nend."));
  Rig.V.Rec.OnPump = nullptr;
  EXPECT_FALSE(nestedRan);
  EXPECT_EQ(ErrorLine().rfind("t.ksc: Script stopped at 0.", 0), 0u) << ErrorLine();
  EXPECT_FALSE(Host.IsRunning());
}

TEST_F(THost, MessageBoxConstantsAndDeviceConstantsHaveTheirValues) {
  ASSERT_TRUE(Run("begin\n"
                  "  AddMsg(IntToStr(MB_ICONASTERISK) + ' ' + IntToStr(MB_ICONINFORMATION));\n"
                  "  AddMsg(IntToStr(MB_YESNOCANCEL) + ' ' + IntToStr(IDNO) + ' ' + "
                  "IntToStr(MB_ICONSTOP));\n"
                  "  AddMsg(IntToStr(oEEPROM28) + ' ' + IntToStr(oFlash) + ' ' + "
                  "IntToStr(oNoAllMemory) + ' ' + IntToStr(oSTMCU));\n"
                  "  AddMsg(IntToStr(Ord(trBootError)) + ' ' + IntToStr(Ord(tmTMS2)) + ' ' + "
                  "IntToStr(Ord(oprDisableProtection)));\n"
                  "end."));
  EXPECT_EQ(ScriptLines(), (std::vector<std::string>{"64 64", "3 7 16", "10 10 28 18",
                                                     std::to_string(trBootError) + " 13 21"}));
}

} // namespace

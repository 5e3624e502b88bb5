// The dialects' faults: compile errors with line and column, their case
// rules, run-time errors with the line, Stop ending an endless loop, and
// how a script's language is chosen.
#include "scriptrun.h"

#include "scripting/engine/headlessrun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace kv::script;

namespace {

constexpr auto JS = TScriptLanguage::JScript;
constexpr auto CPP = TScriptLanguage::CppScript;
constexpr auto VB = TScriptLanguage::BasicScript;
constexpr auto PS = TScriptLanguage::PascalScript;

struct TDialectError {
  const char* Name;
  TScriptLanguage Language;
  const char* Source;
  int Line, Col;
  const char* Text;
};

const TDialectError kErrors[] = {
    {"JsUnknownName", JS, "var a = 1;\nWriteLn(b);\n", 2, 9, "Unknown identifier 'b'"},
    {"JsCaseMatters", JS, "var Count = 1;\ncount = 2;\n", 2, 1, "Unknown identifier 'count'"},
    {"JsHostNamesToo", JS, "writeln(1);\n", 1, 1, "Unknown identifier 'writeln'"},
    {"JsMembersToo", JS, "var l = new TStringList();\nl.add(\"x\");\n", 2, 3,
     "Unknown method 'add'"},
    {"JsMissingOperand", JS, "var x = (3 + ;\n", 1, 14, "Expression expected but ';' found"},
    {"JsOpenString", JS, "var a;\nvar s = \"abc;\n", 2, 9, "Unterminated string"},
    {"JsOpenComment", JS, "var a;\n/* never closed\n", 2, 1, "Unterminated comment"},
    {"JsTooManyArguments", JS, "function f(x) { return x; }\nvar y = f(1, 2);\n", 2, 9,
     "Too many actual parameters"},
    {"JsIncrementInExpression", JS, "var i = 0;\nvar j = i++ + 1;\n", 2, 10,
     "only allowed as a statement"},
    {"JsSwitchTwoDefaults", JS, "switch (1) {\n  default: break;\n  default: break;\n}\n", 3, 3,
     "Duplicate default"},
    {"JsContinueInSwitchOnly", JS, "switch (1) {\n  case 1: continue;\n}\n", 2, 11,
     "Continue outside a loop"},
    {"CppUnknownName", CPP, "int x;\n{\n  y = 3;\n}\n", 3, 3, "Unknown identifier 'y'"},
    {"CppCaseMatters", CPP, "int x;\n{\n  X = 1;\n}\n", 3, 3, "Unknown identifier 'X'"},
    {"CppNoMainBlock", CPP, "int f() { return 1; }\n", 2, 1, "Main block '{ ... }' expected"},
    {"CppRedeclaredAsOtherType", CPP, "{\n  int a = 1;\n  double a = 2;\n}\n", 3, 10,
     "Duplicate identifier 'a'"},
    {"CppTypeMismatch", CPP, "{\n  int a;\n  a = new TStringList;\n}\n", 3, 7,
     "Incompatible types"},
    {"CppMissingSemicolon", CPP, "{\n  int a = 1 int b;\n}\n", 2, 13, "';' expected"},
    {"VbMissingOperand", VB, "Dim x\nx = \nWriteLn(x)\n", 2, 5,
     "Expression expected but end of line found"},
    {"VbOpenIf", VB, "If 1 Then\n  WriteLn(1)\n", 3, 1, "'end if' expected but end of file"},
    {"VbOpenFor", VB, "For i = 1 To 3\nWriteLn(i)\n", 3, 1, "'next' expected"},
    {"VbWrongNextVariable", VB, "Dim i, j\nFor i = 1 To 3\nNext j\n", 3, 6, "'i' expected"},
    {"VbCaseAfterCaseElse", VB,
     "Select Case 1\n  Case Else\n    WriteLn(1)\n  Case 2\n    WriteLn(2)\nEnd Select\n", 4, 3,
     "Case after Case Else"},
    {"VbUnknownName", VB, "Dim a\na = b + 1\n", 2, 5, "Unknown identifier 'b'"},
    {"TypedArrayIsNoVariant", TScriptLanguage::Pascal,
     "var a: array of Integer; v: Variant;\nbegin\n  v := a;\nend.", 3, 8,
     "Incompatible types: 'Variant' and 'array of Integer'"},
    {"PascalScriptUnknownName", PS, "begin\n  x := 1;\nend.", 2, 3, "Unknown identifier 'x'"},
};

class DialectCompileError : public ::testing::TestWithParam<TDialectError> {};

TEST_P(DialectCompileError, ReportsTextLineAndColumn) {
  const auto& c = GetParam();
  auto r = test::RunScript(c.Source, nullptr, c.Language);
  ASSERT_FALSE(r.Compiled) << r.Output;
  ASSERT_FALSE(r.Messages.empty());
  const TCompilerMessage& err = r.Messages.back();
  EXPECT_EQ(err.Kind, TCompilerMessage::TKind::Error);
  EXPECT_NE(err.Text.find(c.Text), std::string::npos) << err.Text;
  EXPECT_EQ(err.Line, c.Line) << err.Text;
  EXPECT_EQ(err.Col, c.Col) << err.Text;
}

INSTANTIATE_TEST_SUITE_P(Dialects, DialectCompileError, ::testing::ValuesIn(kErrors),
                         [](const auto& info) { return std::string(info.param.Name); });

struct TDialectRun {
  const char* Name;
  TScriptLanguage Language;
  const char* Source;
  const char* Output;
  const char* Error; // empty: the run succeeds
  int Line;
};

const TDialectRun kRuns[] = {
    {"BasicIgnoresCase", VB, "dim Total\nTOTAL = 5\nwriteln(total)\n", "5\n", "", 0},
    {"PascalScriptMayOmitTheFinalDot", PS, "begin\n  WriteLn('ok');\nend", "ok\n", "", 0},
    {"JsNumberFromText", JS, "var s = \"12\";\nWriteLn(s * 2, \" \", s + 2);\n", "24 122\n", "", 0},
    {"JsTextThatIsNoNumberIsNaN", JS, "var s = \"abc\";\nWriteLn(\"x\");\nWriteLn(s * 2);\n",
     "x\nNaN\n", "", 0},
    {"JsObjectIsNoNumber", JS, "var l = new TStringList();\nWriteLn(l * 2, \" \", l == 0);\n",
     "NaN false\n", "", 0},
    {"JsIndexOutOfRange", JS, "var a = [1, 2];\nWriteLn(a[5]);\n", "", "Index out of range (5)", 2},
    {"JsStoreTwoPastTheEnd", JS, "var a = [];\na[0] = 1;\na[2] = 3;\n", "",
     "Index out of range (2)", 3},
    {"JsDivisionByZeroOfIntegersIsInfinite", JS, "WriteLn(1 / 0, \" \", -1 / 0);\n",
     "Infinity -Infinity\n", "", 0},
    // a thrown value is caught as itself; uncaught, its text is the message
    {"JsThrownTextIsCaughtAsText", JS, "try { throw \"boom\"; } catch (e) { WriteLn(e, e === \"boom\"); }\n",
     "boomtrue\n", "", 0},
    {"JsUncaughtThrownValue", JS, "WriteLn(1);\nthrow 42;\n", "1\n", "42", 2},
    {"JsHostErrorKeepsItsMessage", JS,
     "try { StrToInt(\"x1\"); } catch (e) { WriteLn(e.Message); }\n",
     "\"x1\" is an invalid integer\n", "", 0},
    {"JsRethrowOfTheCaughtError", JS,
     "try {\n  try { StrToInt(\"q\"); } catch (e) { throw e; }\n} catch (f) { WriteLn(f.Message); }\n",
     "\"q\" is an invalid integer\n", "", 0},
    {"JsUncaughtThrowEndsTheRun", JS, "WriteLn(1);\nthrow new Error(\"stop here\");\n", "1\n",
     "stop here", 2},
    {"JsObjectFromNew", JS,
     "var l = new TStringList();\nl.Add(\"b\");\nl.Add(\"a\");\nl.Sort();\nWriteLn(l.Count, "
     "l[0]);\nl.Free();\n",
     "2a\n", "", 0},
    {"JsArgumentLeftOutIsEmpty", JS,
     "function f(a, b) { return b == null ? \"none\" : b; }\nWriteLn(f(1), f(1, 2));\n", "none2\n",
     "", 0},
    {"CppCatchByClass", CPP,
     "{\n  try {\n    try { throw new Exception(\"x\"); } catch (EConvertError e) { WriteLn(\"wrong\"); }\n"
     "  } catch (Exception e) {\n    WriteLn(\"outer \", e.Message);\n  }\n}\n",
     "outer x\n", "", 0},
    {"JsMembersOfAnObjectInAVariable", JS,
     "var l;\nl = new TStringList();\nl.Add(\"b\");\nl.Add(\"a\");\nl.Sorted = true;\n"
     "WriteLn(l.Count, \" \", l.Sorted, \" \", l.Strings[0], \" \", l.IndexOf(\"b\"));\n"
     "l.Free();\nWriteLn(l.Count);\n",
     "2 true a 1\n", "Object expected for '.Count'", 8},
    {"JsMemberOfAVariableSpelledAsDeclared", JS, "var l;\nl = new TStringList();\nl.add(1);\n", "",
     "No method 'add'", 3},
    {"VbMembersOfAnObjectInAVariable", VB,
     "Dim l\nSet l = New TStringList\nl.Add \"x\"\nl.add(\"y\")\nWriteLn(l.count & \" \" & "
     "l.Strings(1))\nl.Add 1, 2\n",
     "2 y\n", "No method 'Add' of class 'TStringList' takes 2 arguments", 6},
    {"CppVariantHoldingAnotherClass", CPP,
     "{\n  TStringList l;\n  variant v = new Exception(\"x\");\n  l = v;\n}\n", "",
     "Invalid class typecast: Exception is not TStringList", 4},
    {"CppIntegerDivisionByZero", CPP, "int z = 0;\n{\n  WriteLn(1 / z);\n}\n", "",
     "Division by zero", 3},
    {"CppCatchesRunTimeErrors", CPP,
     "int z = 0;\n{\n  try {\n    WriteLn(1 / z);\n  } catch (e) {\n    WriteLn(\"caught \", "
     "e.Message);\n  }\n}\n",
     "caught Division by zero\n", "", 0},
    {"CppHostErrorCaughtByItsClass", CPP,
     "{\n  try {\n    StrToInt(\"z\");\n  } catch (int e) {\n    WriteLn(\"no\");\n"
     "  } catch (EConvertError& e) {\n    WriteLn(e.Message);\n  }\n}\n",
     "\"z\" is an invalid integer\n", "", 0},
    {"CppThrownValueNotCaughtByAClass", CPP,
     "{\n  try {\n    throw 7;\n  } catch (Exception& e) {\n    WriteLn(\"no\");\n  }\n}\n", "",
     "7", 3},
    {"CppRethrowOutsideAHandler", CPP, "{\n  throw;\n}\n", "",
     "Re-raise outside an exception handler", 2},
    {"CppRealToIntegerTruncates", CPP, "{\n  int i = 7.9;\n  WriteLn(i, \" \", -7.9 / 1);\n}\n",
     "7 -7.9\n", "", 0},
    {"VbArrayBounds", VB, "Dim a(2)\na(3) = 1\n", "", "Index out of range", 2},
    // A number or truth value given where text is wanted is its text.
    {"JsNumbersAsTextArguments", JS,
     "WriteLn(UpperCase(12), \" \", Trim(1.5), \" \", UpperCase(3 > 2));\n",
     "12 1.5 TRUE\n", "", 0},
    {"VbNumbersAsTextArguments", VB, "WriteLn(UpperCase(12) & \" \" & Trim(255))\n",
     "12 255\n", "", 0},
    {"CppNumbersAsTextArguments", CPP, "{\n  WriteLn(Trim(12345));\n}\n", "12345\n", "", 0},
};

class DialectRun : public ::testing::TestWithParam<TDialectRun> {};

TEST_P(DialectRun, OutputAndOutcome) {
  const auto& c = GetParam();
  auto r = test::RunScript(c.Source, nullptr, c.Language);
  for (auto& m : r.Messages)
    if (m.Kind == TCompilerMessage::TKind::Error)
      ADD_FAILURE() << m.Line << ":" << m.Col << " " << m.Text;
  ASSERT_TRUE(r.Compiled);
  EXPECT_EQ(r.Output, c.Output);
  if (!*c.Error) {
    EXPECT_TRUE(r.Ran) << r.Error.Text;
    return;
  }
  EXPECT_FALSE(r.Ran);
  EXPECT_NE(r.Error.Text.find(c.Error), std::string::npos) << r.Error.Text;
  EXPECT_EQ(r.Error.Line, c.Line);
}

INSTANTIATE_TEST_SUITE_P(Dialects, DialectRun, ::testing::ValuesIn(kRuns),
                         [](const auto& info) { return std::string(info.param.Name); });

struct TEndless {
  const char* Name;
  TScriptLanguage Language;
  const char* Source;
};

const TEndless kEndless[] = {
    {"PascalScript", PS, "begin\n  while True do ;\nend."},
    {"JScriptWhile", JS, "var n = 0;\nwhile (true) n++;\n"},
    {"JScriptEmptyFor", JS, "for (;;) {}\n"},
    {"JScriptDoWhile", JS, "do {} while (1);\n"},
    {"CppScript", CPP, "{\n  for (;;) ;\n}\n"},
    {"BasicScriptDoLoop", VB, "Do\nLoop\n"},
    {"BasicScriptForWithoutEnd", VB, "Dim i\nFor i = 1 To 2 Step 0\nNext\n"},
};

class DialectStop : public ::testing::TestWithParam<TEndless> {};

TEST_P(DialectStop, StopEndsAnEndlessLoop) {
  TScriptEngine e;
  int lines = 0;
  e.OnLine = [&lines](TScriptEngine& eng, int) {
    if (++lines == 1000) eng.Stop();
  };
  e.SetLanguage(GetParam().Language);
  e.SetScript(GetParam().Source);
  ASSERT_TRUE(e.Compile()) << e.Messages().back().Text;
  EXPECT_FALSE(e.Execute());
  EXPECT_EQ(e.LastError().Text, "Script stopped");
  EXPECT_FALSE(e.IsRunning());
}

INSTANTIATE_TEST_SUITE_P(Dialects, DialectStop, ::testing::ValuesIn(kEndless),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(ScriptLanguage, NamesExtensionsAndTheLanguageLine) {
  TScriptLanguage l = TScriptLanguage::Pascal;
  EXPECT_TRUE(LanguageFromName("C++Script", l));
  EXPECT_EQ(l, CPP);
  EXPECT_TRUE(LanguageFromName("basicscript", l));
  EXPECT_EQ(l, VB);
  EXPECT_FALSE(LanguageFromName("cobol", l));
  EXPECT_EQ(l, VB);
  const std::pair<const char*, TScriptLanguage> ext[] = {{"a/b.JS", JS},
                                                         {"x.cpp", CPP},
                                                         {"x.vb", VB},
                                                         {"x.pas", TScriptLanguage::Pascal},
                                                         {"x.ksc", TScriptLanguage::Pascal}};
  for (auto& [path, want] : ext) {
    EXPECT_TRUE(LanguageFromExtension(path, l)) << path;
    EXPECT_EQ(l, want) << path;
  }
  EXPECT_FALSE(LanguageFromExtension("dir.js/readme", l));
  EXPECT_FALSE(LanguageFromExtension("notes.txt", l));

  std::string src = "#language JScript\r\nWriteLn(1);\n";
  EXPECT_TRUE(TakeLanguageLine(src, l));
  EXPECT_EQ(l, JS);
  EXPECT_EQ(src, "\nWriteLn(1);\n"); // positions stay right
  src = "\n  \n # Language  C++Script \n{\n}\n";
  EXPECT_TRUE(TakeLanguageLine(src, l));
  EXPECT_EQ(l, CPP);
  EXPECT_EQ(src, "\n  \n\n{\n}\n");
  src = "begin end.";
  EXPECT_FALSE(TakeLanguageLine(src, l));
  src = "#language klingon\n";
  EXPECT_THROW(TakeLanguageLine(src, l), TSourceError);
}

struct THeadlessLanguage {
  const char* Name;
  const char* File;
  const char* Source;
  const char* Language;
  int Exit;
  const char* Out;
  const char* ErrPart = ""; // a text the host's lines must hold
};

const THeadlessLanguage kHeadless[] = {
    {"ByExtension", "t.js", "WriteLn(\"js\", 1 + 1);", "", 0, "js2\n"},
    {"ByLanguageLine", "t.ksc", "#language basicscript\nWriteLn(\"vb\" & 3)\n", "", 0, "vb3\n"},
    {"OptionBeatsExtension", "t.js", "{\n  int i = 7 / 2;\n  WriteLn(i);\n}\n", "c++script", 0,
     "3\n"},
    {"OptionBeatsLanguageLine", "t.txt", "#language jscript\nbegin WriteLn('p'); end.", "pascal", 0,
     "p\n"},
    {"UnknownOption", "t.js", "WriteLn(1);", "cobol", 2, "", "Unknown script language 'cobol'"},
    {"UnknownLanguageLine", "t.js", "#language cobol\nWriteLn(1);", "", 2, "",
     "Unknown script language 'cobol'"},
    {"CompileErrorLine", "t.vb", "Dim a\n\na = (1 +\n", "", 2, "", "Compiler: [Error] (3:9)"},
};

class HeadlessLanguage : public ::testing::TestWithParam<THeadlessLanguage> {};

TEST_P(HeadlessLanguage, PicksTheLanguage) {
  const auto& c = GetParam();
  fs::path dir = fs::temp_directory_path() / ("kvscript-lang-" + std::to_string(getpid()));
  fs::create_directories(dir);
  fs::path file = dir / c.File;
  std::ofstream(file) << c.Source;
  std::ostringstream out, err;
  int rc = RunScriptFile(file.string(), out, err, c.Language);
  fs::remove_all(dir);
  EXPECT_EQ(rc, c.Exit) << err.str();
  EXPECT_EQ(out.str(), c.Out);
  EXPECT_NE(err.str().find(c.ErrPart), std::string::npos) << err.str();
}

INSTANTIATE_TEST_SUITE_P(Dialects, HeadlessLanguage, ::testing::ValuesIn(kHeadless),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace

namespace {

// Out parameters of host routines (GetDevice, InBox) taken by JScript's
// untyped variables.
TEST(DialectHost, VariablesOfJScriptTakeObjectAndStringVarParameters) {
  auto engine = [] {
    auto e = std::make_unique<TScriptEngine>();
    e->Library().AddFunction("function Make(var E: Exception): Boolean", [](THostCall& c) {
      c.Arg(0) = c.Vm.NewException("made");
      c.SetBool(true);
    });
    return e;
  };
  auto e = engine();
  auto r = test::RunScript("var x;\nvar s = \"hello\";\nMake(x);\nDelete(s, 1, 1);\n"
                           "WriteLn(x.Message, \" \", s);\n",
                           e.get(), JS);
  ASSERT_TRUE(r.Ran) << r.Error.Text;
  EXPECT_EQ(r.Output, "made ello\n");

  e = engine();
  r = test::RunScript("var y = 0;\ny = new TStringList();\nMake(y);\n", e.get(), JS);
  EXPECT_FALSE(r.Ran);
  EXPECT_NE(r.Error.Text.find("Invalid class typecast: TStringList is not Exception"),
            std::string::npos)
      << r.Error.Text;
  EXPECT_EQ(r.Error.Line, 3);
}

} // namespace

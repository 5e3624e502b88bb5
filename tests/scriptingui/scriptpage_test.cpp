// The script page in the main window, driven as a user drives it.
#include <gtest/gtest.h>

#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <Qsci/qscilexercsharp.h>
#include <Qsci/qscilexerjavascript.h>
#include <Qsci/qscilexerpascal.h>

#include "devices/devlist.h"
#include "families/familyclasses.h"
#include "scripting/engine/cppparser.h"
#include "scripting/engine/jsparser.h"
#include "scripting/engine/lexer.h"
#include "scripting/fastscript.h"
#include "scripting/passcript.h"
#include "scripting/ui/basiclexer.h"
#include "scripting/ui/scripteditor.h"
#include "scripting/ui/scriptpage.h"
#include "shell/ui/mainwin.h"
#include "shell/ui/msgpanel.h"
#include "support/widgettest.h"

#include <set>
#include <sstream>

// Readable failures.
inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

namespace {

class TScriptPageTest : public ::testing::Test {
protected:
  void SetUp() override {
    WidgetTestApp();
    ASSERT_TRUE(Dir.isValid());
    Form = std::make_unique<TMainForm>();
    Scope = std::make_unique<TServicesScope>(*Form);
    Form->RegisterPageKind(TPageKind::Script, [this](TMainForm& m) {
      auto* page = new TScriptPage(m);
      page->AskSaveName = [this](const QString& name, const QString& filter,
                                 const QString& suffix) {
        Asked.push_back(name.toStdString() + "|" + filter.toStdString() + "|" +
                        suffix.toStdString());
        return NextName;
      };
      return page;
    });
    Form->AnswerQuestion = [this](const std::string&, const std::string& text, bool) {
      Questions.push_back(text);
      return Answer;
    };
    Form->resize(900, 600);
    Form->show();
    QApplication::processEvents();
  }
  void TearDown() override {
    Scope.reset();
    Form.reset();
  }

  TScriptPage* NewScript() {
    Form->QtAction("NewScriptAction")->trigger();
    return qobject_cast<TScriptPage*>(Form->GetActivePage());
  }
  TScriptPage* Open(const char* name, const QByteArray& text) {
    Write(Path(name), text);
    Form->OpenFileByExtension(Path(name).toStdString());
    return qobject_cast<TScriptPage*>(Form->GetActivePage());
  }
  QString Path(const char* name) const { return Dir.filePath(name); }
  static void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  static QByteArray Contents(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }
  QStringList Messages() const { return Form->MsgsPanel()->Lines(); }
  bool Enabled(const std::string& name) const { return Form->QtAction(name)->isEnabled(); }
  bool Checked(const std::string& name) const { return Form->QtAction(name)->isChecked(); }
  // Whether the page's run finished (the messages' last line, for the host).
  void Run() { Form->QtAction("ScriptRunAction")->trigger(); }

  QTemporaryDir Dir;
  std::unique_ptr<TMainForm> Form;
  std::unique_ptr<TServicesScope> Scope;
  QString NextName; // the Save As dialog's answer; empty: cancelled
  std::vector<std::string> Asked;
  std::vector<std::string> Questions;
  TAnswer Answer = TAnswer::Yes;
};

TEST_F(TScriptPageTest, NewScriptTwiceGivesTwoPascalPagesWithTheirOwnNames) {
  TScriptPage* first = NewScript();
  TScriptPage* second = NewScript();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(Form->PageControl()->count(), 2);
  EXPECT_EQ(first->FileName(), "Untited1.ksc");
  EXPECT_EQ(second->FileName(), "Untited2.ksc");
  EXPECT_EQ(Form->PageControl()->tabText(1), "Untited2");
  for (TScriptPage* page : {first, second}) {
    EXPECT_EQ(page->Language(), 0);
    EXPECT_TRUE(page->IsNew());
    EXPECT_NE(qobject_cast<QsciLexerPascal*>(page->Editor()->lexer()), nullptr);
    EXPECT_EQ(page->Editor()->text(), "Program Prog1;\nbegin\n//... add your code here\nend.");
    EXPECT_FALSE(page->Modified());
  }
  EXPECT_EQ(Form->windowTitle(), "Korvane Device Programmer v1.1  - Untited2.ksc");
  EXPECT_EQ(second->CaretText().toStdString(), "1: 1");
  // The gutter shows line numbers; tabs are four wide, lines do not wrap.
  EXPECT_TRUE(second->Editor()->marginLineNumbers(0));
  EXPECT_GT(second->Editor()->marginWidth(0), 0);
  EXPECT_EQ(second->Editor()->tabWidth(), 4);
  EXPECT_EQ(second->Editor()->wrapMode(), QsciScintilla::WrapNone);

  // Typing marks the title modified and moves the caret panel.
  second->Editor()->setFocus();
  second->Editor()->setCursorPosition(2, 0);
  QTest::keyClicks(second->Editor(), "  AddMsg('x');");
  QApplication::processEvents();
  EXPECT_EQ(second->CaretText().toStdString(), "3: 15");
  EXPECT_EQ(Form->windowTitle(), "Korvane Device Programmer v1.1  - Untited2.ksc [Modified]");
}

TEST_F(TScriptPageTest, TheLanguageFollowsTheExtensionAndPicksTheStyler) {
  struct {
    const char* Name;
    int Language;
    TScriptEditor::TStyler Styler;
  } cases[] = {
      {"a.ksc", 0, TScriptEditor::StylerPascal}, {"b.KDS", 0, TScriptEditor::StylerPascal},
      {"c.pas", 1, TScriptEditor::StylerPascal}, {"test.js", 2, TScriptEditor::StylerJavaScript},
      {"e.cpp", 3, TScriptEditor::StylerCSharp}, {"f.vb", 4, TScriptEditor::StylerBasic},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TScriptPage* page = Open(c.Name, "x");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Language(), c.Language);
    EXPECT_EQ(page->Editor()->Styler(), c.Styler);
    EXPECT_FALSE(page->IsNew());
    EXPECT_EQ(page->FileName(), Path(c.Name).toStdString());
  }
  EXPECT_EQ(TScriptPage::LanguageOfExtension("/x/readme.txt"), 5);
  auto* js = qobject_cast<TScriptPage*>(Form->Pages().at(3));
  EXPECT_NE(qobject_cast<QsciLexerJavaScript*>(js->Editor()->lexer()), nullptr);
  EXPECT_NE(
      qobject_cast<QsciLexerCSharp*>(Form->Pages().at(4)->findChild<TScriptEditor*>()->lexer()),
      nullptr);
  EXPECT_NE(qobject_cast<TBasicLexer*>(Form->Pages().at(5)->findChild<TScriptEditor*>()->lexer()),
            nullptr);

  // The language commands: the page's language checked, each one switches it.
  Form->PageControl()->setCurrentWidget(js);
  const std::pair<const char*, int> commands[] = {{"RemObjectsPascaScriptAction", 0},
                                                  {"PascalScriptAction", 1},
                                                  {"JScriptAction", 2},
                                                  {"CScriptAction", 3},
                                                  {"BasicScriptAction", 4}};
  for (auto [name, language] : commands)
    EXPECT_EQ(Checked(name), language == 2) << name;
  Form->QtAction("BasicScriptAction")->trigger();
  EXPECT_EQ(js->Language(), 4);
  EXPECT_EQ(js->Editor()->Styler(), TScriptEditor::StylerBasic);
  EXPECT_EQ(kv::script::FastScript().SyntaxName(), "BasicScript");
  for (auto [name, language] : commands) {
    EXPECT_TRUE(Enabled(name)) << name;
    EXPECT_EQ(Checked(name), language == 4) << name;
  }
}

// A word is highlighted exactly when the dialect's parser reserves it (the
// Pascal styler once listed another compiler's words and missed "otherwise").
TEST_F(TScriptPageTest, EachStylerHighlightsExactlyItsParsersReservedWords) {
  const std::pair<const char*, const std::vector<std::string>*> cases[] = {
      {"k.pas", &kv::script::PascalKeywords()},
      {"k.js", &kv::script::JsKeywords()},
      {"k.cpp", &kv::script::CppKeywords()}};
  for (auto [name, reserved] : cases) {
    SCOPED_TRACE(name);
    TScriptPage* page = Open(name, "x");
    ASSERT_NE(page, nullptr);
    std::istringstream list(page->Editor()->lexer()->keywords(1));
    std::set<std::string> highlighted;
    for (std::string word; list >> word;)
      highlighted.insert(word);
    EXPECT_EQ(highlighted, std::set<std::string>(reserved->begin(), reserved->end()));
  }
}

TEST_F(TScriptPageTest, ANewUserTypesAScriptPressesF9AndOpensAShippedDeviceScript) {
  const std::unique_ptr<TDeviceList> list = CreateDeviceList();
  SetDeviceList(list.get());
  TScriptPage* page = NewScript();
  ASSERT_NE(page, nullptr);
  page->Editor()->selectAll();
  for (const char* line : {"begin", "  AddMsg('Hello from ' + IntToStr(2026));", "end."}) {
    QTest::keyClicks(page->Editor(), line);
    QTest::keyClick(page->Editor(), Qt::Key_Return);
  }
  EXPECT_EQ(page->Editor()->text().toStdString(),
            "begin\n  AddMsg('Hello from ' + IntToStr(2026));\n  end.\n  ");
  Form->ClearMessages();
  QTest::keyClick(page->Editor(), Qt::Key_F9);
  QStringList lines = Messages();
  ASSERT_EQ(lines.size(), 3) << lines.join('\n').toStdString();
  EXPECT_EQ(lines[0].toStdString(), "Untited1.ksc: Executing... ");
  EXPECT_EQ(lines[1].toStdString(), "Hello from 2026");
  EXPECT_TRUE(lines[2].startsWith("Successful executed in ")) << lines[2].toStdString();

  Form->OpenFileByExtension(std::string(KV_TEST_DATA) +
                            "/../../packaging/DeviceScripts/LabEeproms.kds");
  auto* shipped = qobject_cast<TScriptPage*>(Form->GetActivePage());
  ASSERT_NE(shipped, nullptr);
  EXPECT_EQ(shipped->Caption(), "LabEeproms");
  EXPECT_EQ(shipped->Language(), 0);
  Form->ClearMessages();
  QTest::keyClick(shipped->Editor(), Qt::Key_F9);
  EXPECT_TRUE(Messages().last().startsWith("Successful executed in "))
      << Messages().join('\n').toStdString();
  EXPECT_GE(list->IndexOfName("Lab24C02"), 0);
  SetDeviceList(nullptr);
}

TEST_F(TScriptPageTest, AFileThatCannotBeReadOpensNoPage) {
  std::vector<std::string> warnings;
  Form->AnswerQuestion = [&](const std::string&, const std::string& text, bool) {
    warnings.push_back(text);
    return TAnswer::Yes;
  };
  Form->OpenFileByExtension(Path("missing.ksc").toStdString());
  EXPECT_EQ(Form->PageControl()->count(), 0);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].rfind("Cannot read " + Path("missing.ksc").toStdString(), 0), 0u);
}

TEST_F(TScriptPageTest, ThePageMenuHoldsTheEditingAndLanguageCommands) {
  TScriptPage* page = NewScript();
  QMenu menu;
  page->Editor()->FillContextMenu(menu);
  QStringList captions;
  for (QAction* action : menu.actions())
    captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
  EXPECT_EQ(captions, (QStringList{"&Undo", "&Redo", "Cu&t", "&Copy", "&Paste", "Select &All",
                                   "&Delete", "-", "Script Language"}));
  QMenu* languages = menu.actions().last()->menu();
  ASSERT_NE(languages, nullptr);
  EXPECT_EQ(languages->actions().size(), 5);
  EXPECT_TRUE(languages->actions().first()->isChecked()); // RemObjects Pascal: language 0

  // The editing commands follow the editor's state.
  EXPECT_FALSE(Enabled("UndoAction"));
  EXPECT_FALSE(Enabled("CopyAction"));
  EXPECT_TRUE(Enabled("SelectAllAction"));
  Form->QtAction("SelectAllAction")->trigger();
  EXPECT_TRUE(Enabled("CopyAction"));
  EXPECT_TRUE(Enabled("DeleteAction"));
  Form->QtAction("DeleteAction")->trigger();
  EXPECT_EQ(page->Editor()->text(), "");
  EXPECT_TRUE(Enabled("UndoAction"));
  EXPECT_FALSE(Enabled("CopyAction"));
  Form->QtAction("UndoAction")->trigger();
  EXPECT_EQ(page->Editor()->text(), TScriptPage::NewScriptText);
  EXPECT_TRUE(Enabled("RedoAction"));
}

TEST_F(TScriptPageTest, AJScriptFileRunsWithTheDialectHost) {
  TScriptPage* page = Open("test.js", "var n = 6 * 7;\nAddMsg(\"answer \" + IntToStr(n));\n");
  ASSERT_NE(page, nullptr);
  Form->ClearMessages();
  Run();
  EXPECT_EQ(kv::script::FastScript().SyntaxName(), "JScript");
  const QStringList lines = Messages();
  ASSERT_EQ(lines.size(), 3) << lines.join('\n').toStdString();
  EXPECT_EQ(lines[0], "Compiled OK, Running...");
  EXPECT_EQ(lines[1], "answer 42");
  EXPECT_TRUE(lines[2].startsWith("Executed in ")) << lines[2].toStdString();
  EXPECT_TRUE(Enabled("ScriptRunAction"));
}

TEST_F(TScriptPageTest, ACompileErrorPutsTheCaretOnIt) {
  // Undeclared "zz" at line 3, column 7, in each host.
  const std::pair<const char*, const char*> cases[] = {
      {"err.pas", "var ab: integer;\nbegin\nab := zz;\nend.\n"},
      {"err.ksc", "var ab: integer;\nbegin\nab := zz;\nend.\n"},
  };
  for (auto [name, text] : cases) {
    SCOPED_TRACE(name);
    TScriptPage* page = Open(name, text);
    ASSERT_NE(page, nullptr);
    Form->ClearMessages();
    Run();
    int line = -1, index = -1;
    page->Editor()->getCursorPosition(&line, &index);
    EXPECT_EQ(line, 2);
    EXPECT_EQ(index, 6);
    QApplication::processEvents();
    EXPECT_EQ(page->CaretText().toStdString(), "3: 7");
    EXPECT_EQ(page->Editor()->ErrorLine(), 2) << "the gutter marks the line";
    EXPECT_TRUE(Messages().join('\n').contains("zz")) << Messages().join('\n').toStdString();
  }
}

TEST_F(TScriptPageTest, ARunTimeErrorIsMarkedInTheGutterUntilTheNextRun) {
  TScriptPage* page =
      Open("div.pas", "var a, b: integer;\nbegin\nb := 0;\na := 10 div b;\nend.\n");
  ASSERT_NE(page, nullptr);
  Run();
  EXPECT_EQ(page->Editor()->ErrorLine(), 3) << Messages().join('\n').toStdString();
  page->Editor()->setText("begin\nend.\n");
  Run();
  EXPECT_EQ(page->Editor()->ErrorLine(), -1) << "a clean run clears the mark";
}

TEST_F(TScriptPageTest, AutoIndentKeepsTheIndentAfterAOneLineStatementInSpaces) {
  TScriptPage* page = NewScript();
  ASSERT_NE(page, nullptr);
  TScriptEditor* e = page->Editor();
  for (auto styler : {TScriptEditor::StylerPascal, TScriptEditor::StylerJavaScript}) {
    SCOPED_TRACE(styler);
    e->SetStyler(styler);
    e->setText(styler == TScriptEditor::StylerPascal ? "begin\n    for i := 0 to 9 do x := x + i;"
                                                     : "{\n    for (i = 0; i < 9; i++) x += i;");
    e->setCursorPosition(1, static_cast<int>(e->text(1).size()));
    e->setFocus();
    QTest::keyClick(e, Qt::Key_Return);
    QTest::keyClicks(e, "y");
    QApplication::processEvents();
    // Spaces as typed above, not a tab the line above does not have.
    EXPECT_EQ(e->text(2).toStdString(), "    y");
  }
}

TEST_F(TScriptPageTest, TypingADDDOffersAddDeviceAndChoosingItInsertsTheName) {
  TScriptPage* page = NewScript();
  TScriptEditor* edit = page->Editor();
  edit->setFocus();
  edit->setCursorPosition(2, 0);
  QTest::keyClicks(edit, "ADDD");
  ASSERT_TRUE(edit->isListActive());
  const kv::script::TCompletionItem* addDevice = nullptr;
  for (const auto& item : edit->Offered()) {
    EXPECT_EQ(item.Text.rfind("function AddDevice", 0), 0u) << item.Text;
    if (item.Text.rfind("function AddDevice( DeviceName, Description, GroupName, "
                        "InheritedDeviceName: string ): boolean",
                        0) == 0)
      addDevice = &item;
  }
  ASSERT_NE(addDevice, nullptr);
  EXPECT_EQ(addDevice->Tag, 5);
  SaveScreenshot(Form.get(), "script_page_completion");
  // The list is a popup window of its own.
  for (QWidget* popup : QApplication::topLevelWidgets()) {
    auto* list = qobject_cast<QListWidget*>(popup);
    if (list && list->isVisible() && list->count() > 0) {
      list->doItemsLayout();
      SaveScreenshot(list, "script_page_completion_list");
    }
  }
  edit->cancelList();
  edit->InsertCompletion(QString::fromStdString(addDevice->Text));
  EXPECT_EQ(edit->text(2).toStdString(), "AddDevice//... add your code here\n");
  // A dotted token completes its last part; a bare dot offers nothing by itself.
  edit->setCursorPosition(3, 0);
  QTest::keyClicks(edit, "x.");
  EXPECT_FALSE(edit->isListActive());
  QTest::keyClicks(edit, "Na");
  QTest::keyClick(edit, Qt::Key_Space, Qt::ControlModifier);
  EXPECT_TRUE(edit->isListActive());
  ASSERT_FALSE(edit->Offered().empty());
  for (const auto& item : edit->Offered())
    EXPECT_EQ(kv::script::TCompletionList::NameOf(item.Text).substr(0, 2), "Na") << item.Text;
  edit->cancelList();
  edit->InsertCompletion("property Name: string (TDevice) ");
  EXPECT_EQ(edit->text(3).toStdString(), "x.Nameend.");
}

TEST_F(TScriptPageTest, SavingOverAnotherFileAsksAndNoKeepsTheOldName) {
  TScriptPage* page = NewScript();
  const QString other = Path("other.ksc");
  Write(other, "precious");
  QTest::keyClicks(page->Editor(), "{ draft }");

  NextName = other;
  Answer = TAnswer::No;
  Form->QtAction("SaveAction")->trigger(); // a new page saves through Save As
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_EQ(Asked[0], "Untited1.ksc|Any file {*.*)|*.*|Korvane script file (*.ksc)|*.ksc|"
                      "Korvane device script file (*.kds)|*.kds|Text file (*.txt)|*.txt|");
  EXPECT_EQ(Questions, std::vector<std::string>{"File Exists. Overwrite?"});
  EXPECT_EQ(page->FileName(), "Untited1.ksc");
  EXPECT_TRUE(page->IsNew());
  EXPECT_EQ(Contents(other), "precious");
  EXPECT_TRUE(Form->RecentFiles().Items().empty());

  Answer = TAnswer::Yes;
  Form->QtAction("SaveAsAction")->trigger();
  EXPECT_EQ(page->FileName(), other.toStdString());
  EXPECT_FALSE(page->IsNew());
  EXPECT_EQ(page->Caption(), "other");
  EXPECT_TRUE(Contents(other).startsWith("{ draft }"));
  EXPECT_EQ(Form->RecentFiles().Items().front(), other.toStdString());

  // Saving again under its own name asks nothing.
  Questions.clear();
  QTest::keyClicks(page->Editor(), "x");
  Form->QtAction("SaveAction")->trigger();
  EXPECT_TRUE(Questions.empty());
  EXPECT_EQ(Contents(other), page->Editor()->text().toUtf8());
  EXPECT_TRUE(Contents(other).contains("{ draft }x"));
  // A name without an extension gets "ksc" from the dialog.
  Asked.clear();
  NextName.clear();
  page->SaveFile(Path("noext").toStdString());
  Form->QtAction("SaveAsAction")->trigger();
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_TRUE(QString::fromStdString(Asked[0]).endsWith("|ksc"));
}

TEST_F(TScriptPageTest, CloseQueryAsksOnlyWhenModified) {
  struct {
    const char* Name;
    bool Edit;
    TAnswer Answer;
    bool Allowed;
    bool Written;
  } cases[] = {
      {"unmodified", false, TAnswer::Yes, true, false},
      {"no", true, TAnswer::No, true, false},
      {"cancel", true, TAnswer::Cancel, false, false},
      {"yes", true, TAnswer::Yes, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Questions.clear();
    TScriptPage* page = Open("keep.ksc", "begin end.");
    if (c.Edit) page->Editor()->insert("{x}");
    Answer = c.Answer;
    EXPECT_EQ(page->CloseQuery(), c.Allowed);
    if (c.Edit) {
      EXPECT_EQ(Questions, std::vector<std::string>{"Save changes to " + page->FileName() + "?"});
    } else {
      EXPECT_TRUE(Questions.empty());
    }
    EXPECT_EQ(Contents(Path("keep.ksc")).startsWith("{x}"), c.Written);
    Form->DestroyPage(page);
  }
}

TEST_F(TScriptPageTest, StopEndsAnEndlessLoopInEitherHost) {
  const std::pair<const char*, const char*> cases[] = {
      {"loop.ksc", "var i: integer;\nbegin\n  i := 0;\n  while true do\n    i := i + 1;\nend.\n"},
      {"loop.js", "var i = 0;\nwhile (true) {\n  i = i + 1;\n}\n"},
      {"loop.vb", "dim i\ni = 0\ndo while true\n  i = i + 1\nloop\n"},
  };
  for (auto [name, text] : cases) {
    SCOPED_TRACE(name);
    TScriptPage* page = Open(name, text);
    ASSERT_NE(page, nullptr);
    Form->ClearMessages();
    bool sawRunning = false;
    QTimer::singleShot(200, Form.get(), [&] {
      sawRunning = page->IsRunning() && !Enabled("ScriptRunAction");
      Form->QtAction("ScriptStopAction")->trigger();
    });
    Run();
    EXPECT_TRUE(sawRunning) << Messages().join('\n').toStdString();
    EXPECT_FALSE(page->IsRunning());
    EXPECT_TRUE(Enabled("ScriptRunAction"));
    EXPECT_TRUE(Messages().join('\n').contains("stopped")) << Messages().join('\n').toStdString();
    EXPECT_TRUE(page->CloseQuery());
  }
}

TEST_F(TScriptPageTest, ClosingARunningPageEndsTheRunAndKeepsThePage) {
  TScriptPage* page = Open("spin.ksc", "begin\n  while true do\n    AddMsg('');\nend.\n");
  ASSERT_NE(page, nullptr);
  bool refused = false;
  QTimer::singleShot(100, Form.get(), [&] {
    refused = !page->CloseQuery();
    Form->QtAction("CloseAction")->trigger();
    Form->close();
  });
  Run();
  EXPECT_TRUE(refused);
  EXPECT_EQ(Form->GetActivePage(), page);
  EXPECT_FALSE(page->IsRunning());
  EXPECT_TRUE(Messages().join('\n').contains("stopped"));
  Form->ClosePage();
  EXPECT_EQ(Form->GetActivePage(), nullptr);
}

TEST_F(TScriptPageTest, ScreenshotsOfEachStyler) {
  const std::pair<const char*, const char*> files[] = {
      {"pascal.ksc", "Program Prog1;\n// a comment\nvar s: string;\nbegin\n  s := 'text';\n"
                     "  AddMsg(s + IntToStr(42));\nend.\n"},
      {"jscript.js", "// a comment\nvar s = \"text\";\nif (s != \"\") {\n  AddMsg(s + 42);\n}\n"},
      {"cscript.cpp", "// a comment\n{\n  string s = \"text\";\n  AddMsg(s + IntToStr(42));\n}\n"},
      {"basic.vb",
       "' a comment\nDim s\ns = \"text\"\nIf s <> \"\" Then\n  AddMsg(s & 42)\nEnd If\n"},
  };
  // New pages take the program's script options; Apply changes open ones.
  TScriptOptions options;
  options.Font.Name = "DejaVu Sans Mono";
  options.Font.Size = 11;
  TScriptPage::ScriptOptions = &options;
  for (auto [name, text] : files) {
    TScriptPage* page = Open(name, text);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Editor()->lexer()->font(0).pointSize(), 11) << name;
    SaveScreenshot(Form.get(),
                   std::string("script_page_") + QFileInfo(name).baseName().toStdString());
  }
  TScriptPage::ScriptOptions = nullptr;
  options.Font.Size = 14;
  for (TBasePage* page : Form->Pages()) {
    page->ApplyScriptOptions(options);
    EXPECT_EQ(page->findChild<TScriptEditor*>()->lexer()->font(0).pointSize(), 14);
  }
  // A language change keeps the font.
  Form->QtAction("PascalScriptAction")->trigger();
  EXPECT_EQ(
      qobject_cast<TScriptPage*>(Form->GetActivePage())->Editor()->lexer()->font(0).pointSize(),
      14);
}

} // namespace

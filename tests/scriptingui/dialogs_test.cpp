// The import dialog and the input box as a user sees them.
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <fstream>

#include "devices/devlist.h"
#include "families/familyclasses.h"
#include "scripting/passcript.h"
#include "scripting/ui/devimportform.h"
#include "scripting/ui/inputform.h"
#include "support/recorderservices.h"
#include "support/tempdir.h"
#include "support/widgettest.h"

namespace {

namespace fs = std::filesystem;

class TScriptDialogs : public ::testing::Test {
protected:
  TRecorderServices Rec;
  TServicesScope Scope{Rec};
  std::unique_ptr<TDeviceList> List = CreateDeviceList();
  kv::script::TPasScript Host;
  fs::path Dir = TestTempPath("importdialog");

  TScriptDialogs() {
    WidgetTestApp();
    SetDeviceList(List.get());
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }
  ~TScriptDialogs() override {
    SetDeviceList(nullptr);
    fs::remove_all(Dir);
  }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(Dir / name) << text;
  }
  // Shows the dialog and lets its posted close request run.
  void ShowAndSettle(TDevImportForm& form) {
    form.show();
    for (int i = 0; i < 5; ++i)
      QApplication::processEvents();
  }
};

TEST_F(TScriptDialogs, TheImportDialogClosesByItselfWhenEveryScriptImports) {
  Write("ok.kds", "begin AddDevice('Dlg24C02', '', 'EEPROM I2C', '24C02'); end.");
  kv::script::TDevScriptImport import(Host, kv::script::ScriptApi());
  ASSERT_TRUE(import.Prepare(Dir.string()));
  TDevImportForm form(import);
  EXPECT_EQ(form.windowTitle(), "Import Device Scripts");
  ShowAndSettle(form);
  EXPECT_FALSE(form.isVisible());
  EXPECT_GE(List->IndexOfName("Dlg24C02"), 0);
}

TEST_F(TScriptDialogs, TheShippedScriptsInEveryLanguageImportThroughTheDialog) {
  kv::script::TDevScriptImport import(Host, kv::script::ScriptApi());
  ASSERT_TRUE(import.Prepare(std::string(KV_TEST_DATA) + "/../../packaging/DeviceScripts"));
  TDevImportForm form(import);
  ShowAndSettle(form);
  EXPECT_FALSE(form.isVisible()) << form.MsgsMemo->toPlainText().toStdString();
  for (const char* name : {"Lab24C02", "Example24C08", "Example93C46"})
    EXPECT_GE(List->IndexOfName(name), 0) << name;
}

TEST_F(TScriptDialogs, AFailingScriptKeepsTheDialogOpenWithItsErrorLine) {
  Write("bad.kds", "begin\n  AddDevice('', '', 'EEPROM I2C', '');\nend.");
  kv::script::TDevScriptImport import(Host, kv::script::ScriptApi());
  ASSERT_TRUE(import.Prepare(Dir.string()));
  TDevImportForm form(import);
  ShowAndSettle(form);
  EXPECT_TRUE(form.isVisible());
  EXPECT_TRUE(form.MsgsMemo->toPlainText().startsWith("bad.kds: Unnamed device at 0."))
      << form.MsgsMemo->toPlainText().toStdString();
  SaveScreenshot(&form, "import_device_scripts_failed");
  // The user closes it; nothing is imported again.
  form.CloseButton->click();
  QApplication::processEvents();
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(import.Messages.size(), 1u);
}

TEST_F(TScriptDialogs, TheInputBoxGivesTheEditedTextOnOkOnly) {
  const auto answer = [](bool ok, const QString& typed) {
    QTimer::singleShot(0, [ok, typed] {
      auto* form = qobject_cast<TInputForm*>(QApplication::activeModalWidget());
      ASSERT_NE(form, nullptr);
      EXPECT_EQ(form->windowTitle(), "Caption");
      EXPECT_EQ(form->EditLabel->text(), "Label");
      form->Edit->setText(typed);
      if (ok)
        form->accept();
      else
        form->reject();
    });
  };
  std::string text = "start";
  answer(true, "typed");
  EXPECT_TRUE(TInputForm::Ask(nullptr, "Caption", "Label", text));
  EXPECT_EQ(text, "typed");
  answer(false, "other");
  EXPECT_FALSE(TInputForm::Ask(nullptr, "Caption", "Label", text));
  EXPECT_EQ(text, "typed");
}

} // namespace

#pragma once

#include <QString>
#include <string>

#include "scripting/completionlist.h"
#include "shell/ui/bpage.h"

class QLabel;
class QMenu;
class QStatusBar;
class TScriptEditor;

// A page editing one script file: highlighted by its language, run with the
// Pascal Script host (language 0, or 5: none recognised) or the host of the
// four dialects (1 PascalScript, 2 JScript, 3 C++Script, 4 BasicScript).
class TScriptPage : public TBasePage {
  Q_OBJECT
public:
  explicit TScriptPage(TMainForm& mainForm, QWidget* parent = nullptr);
  ~TScriptPage() override;

  TBasePage* Activate() override;
  bool OpenFile(const std::string& path) override;
  bool SaveFile(const std::string& path) override;
  void ConnectActions() override;
  bool CloseQuery() override;
  std::string GetFileName() override;
  void ApplyScriptOptions(const TScriptOptions& options) override;

  // Save: a page never saved goes through Save As. False when nothing was saved.
  bool Save();
  bool SaveAs();
  // Runs the editor's text; the caret goes to a compile or run-time error.
  void Run();
  // Stops a run in progress, in either host.
  void Stop();
  void SetLanguage(int language);

  int Language() const { return Lang; }
  bool IsNew() const { return NeverSaved; }
  const std::string& FileName() const { return Path; }
  bool Modified() const;
  bool IsRunning() const { return Running; }
  TScriptEditor* Editor() const { return Editor1; }
  const kv::script::TCompletionList& CompletionList() const { return Completion; }
  QString CaretText() const; // the first status panel

  // The language a file's extension names (5: none).
  static int LanguageOfExtension(const std::string& path);
  // The options new pages take (set by the program; defaults when none).
  static const TScriptOptions* ScriptOptions;
  // The text of a new page.
  static const char* const NewScriptText;

private:
  void UpdateTitle();
  void ShowCaret(int line, int index);
  void ShowEditState();
  void ShowLanguage();
  void ShowRunState();
  void FillContextMenu(QMenu& menu);
  bool IsActive() const;

  TScriptEditor* Editor1;
  QStatusBar* StatusBar1;
  QLabel* CaretPanel;
  std::string Path;
  int Lang = 0;
  bool Running = false;
  kv::script::TCompletionList Completion;
};

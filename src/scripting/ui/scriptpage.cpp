#include "scripting/ui/scriptpage.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QSaveFile>
#include <QStatusBar>
#include <QStringDecoder>
#include <QVBoxLayout>

#include "scripting/fastscript.h"
#include "scripting/passcript.h"
#include "scripting/ui/scripteditor.h"
#include "shell/actionbinder.h"
#include "shell/pagekind.h"
#include "shell/ui/fontfallback.h"
#include "shell/ui/mainwin.h"

namespace {

const char* const SaveFilter = "Any file {*.*)|*.*|Korvane script file (*.ksc)|*.ksc|Korvane "
                               "device script file (*.kds)|*.kds|Text file (*.txt)|*.txt";

// Runs in progress on any page: the hosts are shared, one run at a time.
int RunsInProgress = 0;

// The hourglass while a file is read or written.
class TWaitCursor {
public:
  TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;
};

QColor ToQColor(TColor c) {
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
}

TScriptEditor::TStyler StylerOf(int language) {
  switch (language) {
  case 0:
  case 1:
    return TScriptEditor::StylerPascal;
  case 2:
    return TScriptEditor::StylerJavaScript;
  case 3:
    return TScriptEditor::StylerCSharp;
  case 4:
    return TScriptEditor::StylerBasic;
  default:
    return TScriptEditor::StylerNone;
  }
}

} // namespace

const TScriptOptions* TScriptPage::ScriptOptions = nullptr;
const char* const TScriptPage::NewScriptText =
    "Program Prog1;\nbegin\n//... add your code here\nend.";

TScriptPage::TScriptPage(TMainForm& mainForm, QWidget* parent)
    : TBasePage(mainForm, TPageKind::Script, parent), Editor1(new TScriptEditor(this)),
      StatusBar1(new QStatusBar(this)), CaretPanel(new QLabel(StatusBar1)) {
  Editor1->setObjectName(QStringLiteral("Editor1"));
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->addWidget(CaretPanel);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(Editor1);
  layout->addWidget(StatusBar1);

  ApplyScriptOptions(ScriptOptions ? *ScriptOptions : TScriptOptions());
  Editor1->setText(QString::fromLatin1(NewScriptText));
  Editor1->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
  Editor1->setModified(false);
  Completion.Build(kv::script::FastScript().Engine().Library());
  Editor1->Completion = &Completion;
  Editor1->FillContextMenu = [this](QMenu& menu) { FillContextMenu(menu); };
  ShowCaret(0, 0);

  connect(Editor1, &QsciScintilla::modificationChanged, this, [this](bool) { UpdateTitle(); });
  connect(Editor1, &QsciScintilla::cursorPositionChanged, this, &TScriptPage::ShowCaret);
  connect(Editor1, &QsciScintilla::selectionChanged, this, &TScriptPage::ShowEditState);
  connect(Editor1, &QsciScintilla::textChanged, this, &TScriptPage::ShowEditState);
  connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &TScriptPage::ShowEditState);
}

TScriptPage::~TScriptPage() {
  // A run in progress reads nothing of the page (the text was copied), but
  // it must not outlive the count of runs.
  if (Running) {
    Stop();
    --RunsInProgress;
  }
}

int TScriptPage::LanguageOfExtension(const std::string& path) {
  const std::string ext = LowerExtension(path);
  if (ext == ".cpp") return 3;
  if (ext == ".vb") return 4;
  if (ext == ".js") return 2;
  if (ext == ".pas") return 1;
  if (ext == ".ksc" || ext == ".kds") return 0;
  return 5;
}

bool TScriptPage::Modified() const {
  return Editor1->isModified();
}

bool TScriptPage::IsActive() const {
  return MainForm.GetActivePage() == this;
}

void TScriptPage::UpdateTitle() {
  if (IsActive()) MainForm.SetDocumentTitle(Path, Modified());
}

void TScriptPage::ShowCaret(int line, int index) {
  CaretPanel->setText(QString::number(line + 1) + QStringLiteral(": ") +
                      QString::number(index + 1));
}

QString TScriptPage::CaretText() const {
  return CaretPanel->text();
}

TBasePage* TScriptPage::Activate() {
  ConnectActions();
  MainForm.SetDocumentTitle(Path, Modified());
  Editor1->setFocus();
  return this;
}

bool TScriptPage::OpenFile(const std::string& path) {
  if (path.empty()) {
    Path = MainForm.NewPageName() + ".ksc";
    NeverSaved = true;
  } else {
    QByteArray bytes;
    {
      TWaitCursor wait;
      QFile file(QString::fromStdString(path));
      if (!file.open(QIODevice::ReadOnly)) {
        // No empty page under the file's name: a later Save would overwrite it.
        MainForm.ShowWarning("Error",
                             "Cannot read " + path + ": " + file.errorString().toStdString());
        return false;
      }
      bytes = file.readAll();
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError()) text = QString::fromLatin1(bytes); // an older 8-bit script
    Editor1->setText(text);
    Editor1->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    Editor1->setCursorPosition(0, 0);
    Path = path;
    NeverSaved = false;
  }
  Editor1->setModified(false);
  UpdateTitle();
  SetCaption(QString::fromStdString(GetFileName()));
  SetLanguage(LanguageOfExtension(Path));
  return true;
}

bool TScriptPage::SaveFile(const std::string& path) {
  const std::string target = path.empty() ? Path : path;
  const QString qTarget = QString::fromStdString(target);
  if (!path.empty() && QFileInfo(qTarget) != QFileInfo(QString::fromStdString(Path)) &&
      QFileInfo::exists(qTarget) &&
      MainForm.AskYesNo("Warning", "File Exists. Overwrite?") != TAnswer::Yes)
    return false;
  const QByteArray bytes = Editor1->text().toUtf8();
  {
    TWaitCursor wait;
    // Written whole or not at all: a failed save leaves the old file as it was.
    QSaveFile file(qTarget);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
      MainForm.ShowWarning("Error",
                           "Cannot save " + target + ": " + file.errorString().toStdString());
      return false;
    }
  }
  Path = target;
  NeverSaved = false;
  SetCaption(QString::fromStdString(GetFileName()));
  Editor1->setModified(false);
  UpdateTitle();
  return true;
}

bool TScriptPage::Save() {
  return NeverSaved ? SaveAs() : SaveFile("");
}

bool TScriptPage::SaveAs() {
  return SaveAsDialog(Path, SaveFilter, "ksc");
}

void TScriptPage::ConnectActions() {
  auto& a = Actions();
  a["CloseAction"].SetEnabled(true);
  a["SaveAction"].Bind([this](void*) { Save(); });
  a["SaveAsAction"].Bind([this](void*) { SaveAs(); });
  a["ScriptRunAction"].Bind([this](void*) { Run(); });
  a["ScriptStopAction"].Bind([this](void*) { Stop(); });
  a["UndoAction"].Bind([this](void*) { Editor1->undo(); });
  a["RedoAction"].Bind([this](void*) { Editor1->redo(); });
  a["CutAction"].Bind([this](void*) { Editor1->cut(); });
  a["CopyAction"].Bind([this](void*) { Editor1->copy(); });
  a["PasteAction"].Bind([this](void*) { Editor1->paste(); });
  a["DeleteAction"].Bind([this](void*) { Editor1->removeSelectedText(); });
  a["SelectAllAction"].Bind([this](void*) { Editor1->selectAll(); });
  const auto& names = TActionBinder::ScriptLanguageNames();
  for (int language = 0; language < static_cast<int>(names.size()); ++language)
    a[names[static_cast<std::size_t>(language)]].Bind(
        [this, language](void*) { SetLanguage(language); });
  ShowEditState();
  ShowLanguage();
  ShowRunState();
}

void TScriptPage::ShowEditState() {
  if (!IsActive()) return;
  auto& a = Actions();
  const bool selected = Editor1->hasSelectedText();
  const bool writable = !Editor1->isReadOnly();
  a["UndoAction"].SetEnabled(Editor1->isUndoAvailable());
  a["RedoAction"].SetEnabled(Editor1->isRedoAvailable());
  a["CutAction"].SetEnabled(selected && writable);
  a["CopyAction"].SetEnabled(selected);
  a["DeleteAction"].SetEnabled(selected && writable);
  a["PasteAction"].SetEnabled(writable &&
                              Editor1->SendScintilla(QsciScintillaBase::SCI_CANPASTE) != 0);
  a["SelectAllAction"].SetEnabled(true);
}

void TScriptPage::ShowLanguage() {
  if (!IsActive()) return;
  const auto& names = TActionBinder::ScriptLanguageNames();
  for (int language = 0; language < static_cast<int>(names.size()); ++language) {
    Actions()[names[static_cast<std::size_t>(language)]].SetChecked(language == Lang);
  }
}

void TScriptPage::ShowRunState() {
  if (!IsActive()) return;
  // One run at a time across all pages: the hosts are shared.
  Actions()["ScriptRunAction"].SetEnabled(RunsInProgress == 0);
  Actions()["ScriptStopAction"].SetEnabled(true);
}

void TScriptPage::SetLanguage(int language) {
  Lang = language;
  const std::string syntax = kv::script::SyntaxNameOf(language);
  if (!syntax.empty()) kv::script::FastScript().SetSyntaxName(syntax);
  Editor1->SetStyler(StylerOf(language));
  ShowLanguage();
}

void TScriptPage::Run() {
  if (Running || RunsInProgress > 0) return;
  const std::string text = Editor1->text().toStdString();
  // The run pumps events: the page may be closed or the tab changed meanwhile.
  QPointer<TScriptPage> self(this);
  Running = true;
  ++RunsInProgress;
  Editor1->MarkErrorLine(-1);
  ShowRunState();
  int line = 0, col = 0;
  bool ok = false;
  if (Lang >= 1 && Lang <= 4) {
    kv::script::TFastScript& host = kv::script::FastScript();
    host.SetSyntaxName(kv::script::SyntaxNameOf(Lang));
    kv::script::TFastScript::TCaret caret;
    ok = host.RunPage(Path, text, &caret);
    line = caret.Line;
    col = caret.Col;
  } else {
    kv::script::TPasScript::TCaret caret;
    ok = kv::script::PasScript().RunPage(Path, text, &caret);
    line = caret.Line;
    col = caret.Col;
  }
  if (!self) return;
  Running = false;
  --RunsInProgress;
  if (!ok && line > 0) {
    Editor1->setFocus();
    Editor1->setCursorPosition(line - 1, std::max(col - 1, 0));
    Editor1->MarkErrorLine(line - 1);
  }
  ShowRunState();
}

void TScriptPage::Stop() {
  if (kv::script::PasScript().IsRunning()) kv::script::PasScript().Stop();
  // Also the other host: an endless loop in any language can be ended.
  if (kv::script::FastScript().IsRunning()) kv::script::FastScript().Stop();
}

bool TScriptPage::CloseQuery() {
  if (Running) {
    // The page stays until its run has ended; the run is asked to end now.
    Stop();
    return false;
  }
  return !Modified() || AskSaveChanges(Path, [this] { return Save(); });
}

std::string TScriptPage::GetFileName() {
  std::string name = QFileInfo(QString::fromStdString(Path)).fileName().toStdString();
  return name.substr(0, name.find('.'));
}

void TScriptPage::ApplyScriptOptions(const TScriptOptions& options) {
  Editor1->ApplyFont(OptionFont(options.Font, true), ToQColor(options.Font.Color));
}

void TScriptPage::FillContextMenu(QMenu& menu) {
  for (const char* name : {"UndoAction", "RedoAction", "CutAction", "CopyAction", "PasteAction",
                           "SelectAllAction", "DeleteAction"})
    menu.addAction(MainForm.QtAction(name));
  menu.addSeparator();
  QMenu* languages = menu.addMenu(QStringLiteral("Script Language"));
  for (const char* name : {"RemObjectsPascaScriptAction", "PascalScriptAction", "BasicScriptAction",
                           "CScriptAction", "JScriptAction"})
    languages->addAction(MainForm.QtAction(name));
}

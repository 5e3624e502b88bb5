#include "shell/ui/mainwin.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTextList>
#include <QThread>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>

#include "shell/ui/actionicons.h"
#include "shell/ui/fitwindow.h"
#include "shell/ui/helpwindow.h"
#include "shell/ui/bpage.h"
#include "shell/ui/msgpanel.h"
#include "shell/ui/taskview.h"

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// Menus as a list of action names; "-" separates, ">Caption" opens a submenu
// and "<" closes it.
struct TMenuDef {
  const char* Caption;
  std::vector<const char*> Items;
};

const std::vector<TMenuDef>& MenuDefs() {
  static const std::vector<TMenuDef> defs = {
      {"Fil&e",
       {">&New", "NewProgAction", "NewImageAction", "NewTextAction", "NewScopeAction",
        "NewScriptAction", "<", "OpenAction", "@Recent", "-", "SaveAction", "SaveAsAction",
        "CloseAction", "-", "PrintAction", "-", "ExitAction"}},
      {"E&dit",
       {"UndoAction",
        "RedoAction",
        "-",
        "CutAction",
        "CopyAction",
        "CopyDumpAction",
        "PasteAction",
        "PasteHexAction",
        "DeleteAction",
        "SelectAllAction",
        "-",
        "UnmarkModifiedAction",
        "MarkModifiedAction",
        ">&Fill In",
        "Fill00hAction",
        "FillFFhAction",
        "FillRandomAction",
        "FillCounterAction",
        "FillCurrentAction",
        "<",
        "SwapBytesAction",
        "-",
        "PrevAction",
        "NextAction",
        "ReplaceFormAction",
        "-",
        "CompareBinFilesAction"}},
      {"V&iew",
       {"NumPerLineAction", "WordViewAction", "MonitorBarAction", "FindBarAction", "-",
        "ShowMsgsAction",
        "ClearMsgsAction", "-", "ZoomInAction", "ZoomOutAction", "ActualViewAction",
        "FitInWindowAction"}},
      {"&Format",
       {"ChangeFontAction", "-", "BoldAction", "ItalicAction", "UnderlineAction", "StrikeoutAction",
        "BulletsAction", "-", "AlignLeftAction", "AlignRightAction", "AlignCenterAction"}},
      {"De&vice",
       {"DeviceSettingsAction", "ConfigRegisterAction", "LockBitsAction", "FuseBitsAction"}},
      {"&Actions", {"@Actions"}},
      {"&Script",
       {"ScriptRunAction", "ScriptStopAction", "-", ">S&cript Language",
        "RemObjectsPascaScriptAction", "PascalScriptAction", "BasicScriptAction",
        "CScriptAction", "JScriptAction", "<"}},
      {"&Oscilloscope",
       {"ScopeAddChannelAction", "ScopeDeleteChannelAction", "-", "ScopePlaceCursorAction",
        "ScopeMoveCursorAction", "ScopeDeleteCursorAction", "-", "ScopeSelectModeAction",
        "ScopeZoomWinModeAction", "ScopeMeasureModeAction"}},
      {"&Tools",
       {"OptionsAction", "-", "HardwareTestAction", "VoltmeterAction", "PulseGenAction",
        "HexDecAction"}},
      {"He&lp", {"HelpContentsAction", "HomePageAction", "CheckUpdateAction", "-", "AboutAction"}},
  };
  return defs;
}

struct TToolBarDef {
  const char* Name;
  const char* Caption;
  std::vector<const char*> Items;
  bool PageKindOnly; // shown only while one of its commands is enabled
};

// In the order the layout is restored. The bars of one page kind come last:
// each shows only while its page is in front, so they share one place.
const std::vector<TToolBarDef>& ToolBarDefs() {
  static const std::vector<TToolBarDef> defs = {
      {"FileToolBar", "File", {"@NewDrop", "OpenAction", "SaveAction"}, false},
      {"EditToolBar",
       "Edit",
       {"UndoAction", "RedoAction", "CutAction", "CopyAction", "PasteAction", "DeleteAction", "-",
        "PrevAction", "NextAction", "-", "SelectAllAction", "FillFFhAction", "Fill00hAction",
        "SwapBytesAction"},
       false},
      {"MiscellaneousToolBar",
       "Miscellaneous",
       {"UnmarkModifiedAction", "MarkModifiedAction", "NumPerLineAction", "-", "ClearMsgsAction",
        "-", "OptionsAction"},
       false},
      {"ScriptToolBar", "Script", {"ScriptRunAction", "ScriptStopAction"}, true},
      {"FormatToolBar",
       "Format",
       {"BoldAction", "ItalicAction", "UnderlineAction", "-", "AlignLeftAction",
        "AlignCenterAction", "AlignRightAction"},
       true},
      {"ViewToolBar",
       "View",
       {"ZoomInAction", "ZoomOutAction", "ActualViewAction", "FitInWindowAction"},
       true},
      {"ScopeToolBar",
       "Scope",
       {"ScopeSelectModeAction", "ScopeZoomWinModeAction", "ScopeMeasureModeAction"},
       true},
  };
  return defs;
}

bool IsPageBar(const QToolBar* bar) {
  for (const auto& def : ToolBarDefs())
    if (bar->objectName() == QString::fromUtf8(def.Name)) return def.PageKindOnly;
  return false;
}

// Page-kind bars a page shows side by side: the scope page's View and Scope.
bool ShownTogether(const QToolBar* a, const QToolBar* b) {
  const auto viewOrScope = [](const QToolBar* bar) {
    return bar->objectName() == QLatin1String("ViewToolBar") ||
           bar->objectName() == QLatin1String("ScopeToolBar");
  };
  return a == b || (viewOrScope(a) && viewOrScope(b));
}

// The place the page-kind bars share: the widest of them, or View and Scope
// together, which the scope page shows side by side.
int PageBarsExtent(const QList<QToolBar*>& bars, const std::function<int(QToolBar*)>& extent) {
  int widest = 0, viewAndScope = 0;
  for (QToolBar* bar : bars) {
    if (!IsPageBar(bar)) continue;
    widest = std::max(widest, extent(bar));
    if (bar->objectName() == QLatin1String("ViewToolBar") ||
        bar->objectName() == QLatin1String("ScopeToolBar"))
      viewAndScope += extent(bar);
  }
  return std::max(widest, viewAndScope);
}

QIcon SubmenuIcon(const std::string& caption) {
  if (caption == "&New") return NamedIcon(QStringLiteral("document-new"));
  if (caption == "&Fill In") return NamedIcon(QStringLiteral("kvprog-fill"));
  return NamedIcon(QStringLiteral("kvprog-script-language"));
}

const char* const HomePageUrl = "https://www.morlisk.example/";

} // namespace

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent), TaskView(new TTaskView(this)) {
  setObjectName(QStringLiteral("MainForm"));
  ProgramFolder = QCoreApplication::applicationDirPath();
  OpenWithDesktop = [](const QString& url) { return QDesktopServices::openUrl(QUrl(url)); };
  DesktopOpensPdf = [] {
#if defined(Q_OS_LINUX)
    // xdg-open starts even when nothing handles the file: ask for the handler.
    QProcess query;
    query.start(QStringLiteral("xdg-mime"),
                {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("application/pdf")});
    return query.waitForFinished(3000) && query.exitCode() == 0 &&
           !query.readAllStandardOutput().trimmed().isEmpty();
#else
    return true;
#endif
  };
  ShowErrorBox = [this](const QString& caption, const QString& text) {
    QMessageBox::critical(this, caption, text);
  };
  setAcceptDrops(true);
  setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);

  CreateActions();
  CreateMenus();
  CreateToolBars();

  PageControlEx1 = new QTabWidget(this);
  PageControlEx1->setObjectName(QStringLiteral("PageControlEx1"));
  PageControlEx1->setDocumentMode(true);
  PageControlEx1->setMovable(false);
  PageControlEx1->tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(PageControlEx1, &QTabWidget::currentChanged, this, &TMainForm::TabChanged);
  connect(PageControlEx1->tabBar(), &QWidget::customContextMenuRequested, this,
          &TMainForm::ShowTabMenu);
  setCentralWidget(PageControlEx1);

  Msgs = new TMsgsPanel(QtAction("ClearMsgsAction"), this);
  addDockWidget(Qt::BottomDockWidgetArea, Msgs);
  connect(Msgs, &QDockWidget::visibilityChanged, this,
          [this] { Binder["ShowMsgsAction"].SetChecked(!Msgs->isHidden()); });

  ProjectTreePanel = new QDockWidget(QStringLiteral("Project"), this);
  ProjectTreePanel->setObjectName(QStringLiteral("ProjectTreePanel"));
  ProjectTreePanel->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::BottomDockWidgetArea);
  ProjectTreePanel->setWidget(new QTreeView(ProjectTreePanel));
  addDockWidget(Qt::BottomDockWidgetArea, ProjectTreePanel);
  ProjectTreePanel->hide();

  Recent.OnChange = [this] { RebuildRecentMenu(); };
  RebuildRecentMenu();
  ActionsMenu.OnChange = [this] { RebuildActionsMenu(); };
  BindWindowActions();
  DisconnectPageActions();
  Binder["ShowMsgsAction"].SetChecked(true);

  setWindowTitle(Q(BaseWindowTitle()));
  const QScreen* display = screen() ? screen() : QGuiApplication::primaryScreen();
  ApplyFirstStartLayout(display ? display->availableGeometry() : QRect(0, 0, 1280, 800));
}

int TMainForm::ToolBarExtent(QToolBar* bar) const {
  return bar->sizeHint().width() + style()->pixelMetric(QStyle::PM_ToolBarSeparatorExtent);
}

QSize TMainForm::FirstStartSize(const QRect& available) const {
  // Room for one row of tool bars where the screen has it (the page-kind
  // bars share one place), so that none has to fold into its overflow menu.
  const auto bars = findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly);
  const auto extent = [this](QToolBar* bar) { return ToolBarExtent(bar); };
  int row = 0;
  for (auto* bar : bars)
    if (!IsPageBar(bar)) row += ToolBarExtent(bar);
  const int pageBars = PageBarsExtent(bars, extent);
  const int widest = row + pageBars + 2 * style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent);
  // 80% of the screen, never more than it holds with the window's frame.
  const int frameWidth = std::max(0, frameGeometry().width() - geometry().width());
  const int frameHeight = std::max(0, frameGeometry().height() - geometry().height());
  const int roomWidth = available.width() - frameWidth;
  const int roomHeight = available.height() - frameHeight;
  const int width = std::min(roomWidth, std::max(widest, available.width() * 8 / 10));
  const int height =
      std::min(roomHeight, std::max(available.height() * 8 / 10, std::min(700, roomHeight)));
  return {width, height};
}

void TMainForm::ApplyFirstStartLayout(const QRect& available) {
  const QSize size = FirstStartSize(available);
  resize(size);
  // The tool bars keep their order and wrap onto a new row where the next
  // one would not fit; a stored layout replaces all this later.
  const int room = size.width() - 2 * style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent);
  // A page-kind bar shows only with its page, and a hidden bar takes no room:
  // each needs room beside the bars of its row that its page shows with it.
  // So a small one (Run, Stop) stays in the main row while a wide one (Format)
  // takes the next, and no page reserves room for another page's bar.
  int row = 0;      // the main bars' extent in the current row
  int pageRow = -1; // where the page-kind bars of the current row start
  QList<QToolBar*> pageBarsInRow;
  for (auto* bar : findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (toolBarBreak(bar)) removeToolBarBreak(bar);
    const int extent = ToolBarExtent(bar);
    if (!IsPageBar(bar)) {
      if (row > 0 && row + extent > room) {
        insertToolBarBreak(bar);
        row = 0;
      }
      row += extent;
      continue;
    }
    if (pageRow < 0) pageRow = row;
    int before = 0; // the bars of this row shown with it
    for (QToolBar* other : pageBarsInRow)
      if (ShownTogether(other, bar)) before += ToolBarExtent(other);
    if (pageRow + before > 0 && pageRow + before + extent > room) {
      insertToolBarBreak(bar);
      pageRow = 0;
      pageBarsInRow.clear();
    }
    pageBarsInRow.append(bar);
  }
  // The messages take a strip at the bottom; the pages get the rest.
  resizeDocks({Msgs}, {120}, Qt::Vertical);
}

TMainForm::~TMainForm() {
  // The children outlive the members: no signal may reach them from here on.
  InTabChange = true;
  QObject::disconnect(Msgs, nullptr, this, nullptr);
  QObject::disconnect(PageControlEx1, nullptr, this, nullptr);
  // Pages unbind their handlers before the actions go away.
  for (auto* page : Pages()) {
    page->DisconnectActions();
    delete page;
  }
  if (&Services() == this) SetServices(nullptr);
}

// ---------------------------------------------------------------- actions

void TMainForm::CreateActions() {
  for (TSharedAction* model : Binder.All()) {
    auto* action = new QAction(Q(model->Caption), this);
    action->setObjectName(Q(model->Name));
    if (!model->Shortcut.empty())
      action->setShortcut(QKeySequence(Q(model->Shortcut), QKeySequence::PortableText));
    action->setStatusTip(Q(model->Hint));
    action->setToolTip(Q(model->Hint));
    action->setCheckable(model->Checkable);
    action->setEnabled(model->Enabled);
    action->setIcon(ActionIcon(model->Name));
    // A menu draws the icon where the check mark goes: on/off commands show the mark there.
    if (model->Checkable) action->setIconVisibleInMenu(false);
    QtActions[model->Name] = action;
    model->OnChange = [action, model] {
      action->setText(Q(model->Caption));
      action->setEnabled(model->Enabled);
      action->setChecked(model->Checked);
      action->setVisible(model->Visible);
    };
    connect(action, &QAction::triggered, this, [action, model](bool checked) {
      if (model->Checkable) model->Checked = checked;
      model->Execute(action);
      // The handler owns the checked state; an action that did not run keeps its own.
      action->setChecked(model->Checked);
    });
  }
}

QAction* TMainForm::QtAction(const std::string& name) const {
  auto it = QtActions.find(name);
  return it == QtActions.end() ? nullptr : it->second;
}

void TMainForm::CreateMenus() {
  for (const auto& def : MenuDefs()) {
    QMenu* menu = menuBar()->addMenu(QString::fromUtf8(def.Caption));
    menu->setObjectName(QString::fromUtf8(def.Caption).remove(QLatin1Char('&')) + "Menu");
    std::vector<QMenu*> stack{menu};
    for (const char* item : def.Items) {
      std::string text(item);
      if (text == "-") {
        stack.back()->addSeparator();
      } else if (text[0] == '>') {
        stack.push_back(stack.back()->addMenu(SubmenuIcon(text.substr(1)), Q(text.substr(1))));
      } else if (text == "<") {
        stack.pop_back();
      } else if (text == "@Recent") {
        RecentMenu = stack.back()->addMenu(NamedIcon(QStringLiteral("document-open-recent")),
                                           QStringLiteral("&Recent Files"));
      } else if (text == "@Actions") {
        ActionsQMenu = menu;
      } else {
        stack.back()->addAction(QtAction(text));
      }
    }
    if (def.Caption == std::string("&Oscilloscope")) {
      ScopeMenu = menu;
      menu->menuAction()->setVisible(false);
    }
    if (def.Caption == std::string("He&lp")) HelpMenu = menu;
  }
}

void TMainForm::CreateToolBars() {
  for (const auto& def : ToolBarDefs()) {
    QToolBar* bar = addToolBar(QString::fromUtf8(def.Caption));
    bar->setObjectName(QString::fromUtf8(def.Name));
    bar->setAllowedAreas(Qt::TopToolBarArea);
    for (const char* item : def.Items) {
      std::string text(item);
      if (text == "-") {
        bar->addSeparator();
      } else if (text == "@NewDrop") {
        auto* button = new QToolButton(bar);
        button->setObjectName(QStringLiteral("NewButton"));
        button->setDefaultAction(QtAction("NewProgAction"));
        button->setPopupMode(QToolButton::MenuButtonPopup);
        auto* drop = new QMenu(button);
        for (const char* kind : {"NewProgAction", "NewImageAction", "NewTextAction",
                                 "NewScopeAction", "NewScriptAction"})
          drop->addAction(QtAction(kind));
        button->setMenu(drop);
        bar->addWidget(button);
      } else {
        bar->addAction(QtAction(text));
      }
    }
    if (def.PageKindOnly) {
      // Its commands are enabled by one page kind only: the bar comes and
      // goes with that page instead of standing greyed out in a row.
      auto follow = [bar] {
        bool any = false;
        for (QAction* a : bar->actions())
          any = any || (!a->isSeparator() && a->isEnabled());
        if (bar->isVisibleTo(bar->parentWidget()) != any) bar->setVisible(any);
      };
      for (QAction* a : bar->actions())
        if (!a->isSeparator()) connect(a, &QAction::changed, bar, follow);
      follow();
    }
  }
}

QMenu* TMainForm::FindMenu(const QString& caption) const {
  for (QAction* a : menuBar()->actions())
    if (a->menu() && a->text() == caption) return a->menu();
  return nullptr;
}

QMenu* TMainForm::AddExtraMenu(const QString& caption) {
  auto* menu = new QMenu(caption, this);
  menuBar()->insertMenu(HelpMenu->menuAction(), menu);
  return menu;
}

QToolBar* TMainForm::FindToolBar(const QString& caption) const {
  for (auto* bar : findChildren<QToolBar*>())
    if (bar->windowTitle() == caption) return bar;
  return nullptr;
}

void TMainForm::BindWindowActions() {
  const std::pair<const char*, TPageKind> news[] = {{"NewProgAction", TPageKind::Programmer},
                                                    {"NewImageAction", TPageKind::Image},
                                                    {"NewTextAction", TPageKind::Text},
                                                    {"NewScopeAction", TPageKind::Scope},
                                                    {"NewScriptAction", TPageKind::Script}};
  for (auto [name, kind] : news)
    Binder[name].Bind([this, kind = kind](void*) { NewPage(kind); });
  Binder["OpenAction"].Bind([this](void*) {
    QFileDialog dialog(this, QStringLiteral("Open"), {}, OpenFilter());
    dialog.setFileMode(QFileDialog::ExistingFiles);
    FitFileDialog(dialog);
    if (dialog.exec() == QDialog::Accepted) OpenFiles(dialog.selectedFiles());
  });
  Binder["CloseAction"].Bind([this](void*) { ClosePage(); }, false);
  Binder["ExitAction"].Bind([this](void*) { close(); });
  Binder["ShowMsgsAction"].Bind([this](void*) { ToggleMessages(); });
  Binder["ClearMsgsAction"].Bind([this](void*) { ClearMessages(); });
  Binder["HelpContentsAction"].Bind([this](void*) { OpenHelp(); });
  Binder["HomePageAction"].Bind([this](void*) { OpenWithDesktop(QString::fromUtf8(HomePageUrl)); });
  // Commands of later parts say so until their dialogs exist.
  for (const char* name : {"OptionsAction", "HardwareTestAction", "VoltmeterAction",
                           "PulseGenAction", "HexDecAction", "CheckUpdateAction", "AboutAction"}) {
    Binder[name].Bind([this, name](void*) {
      AddMessage(QtAction(name)->text().remove(QLatin1Char('&')).toStdString() +
                 " is not available yet");
    });
  }
}

void TMainForm::DisconnectPageActions() {
  Binder.DisconnectPageActions(ActionsMenu);
  // The scope page's menu is shown by that page only while it is active.
  if (ScopeMenu) ScopeMenu->menuAction()->setVisible(false);
}

void TMainForm::RebuildActionsMenu() {
  if (!ActionsQMenu) return;
  ActionsQMenu->clear();
  for (const auto& item : ActionsMenu.Items) {
    QAction* action =
        ActionsQMenu->addAction(NamedIcon(QStringLiteral("kvprog-action")), Q(item.Caption));
    if (item.Execute) connect(action, &QAction::triggered, this, [exec = item.Execute] { exec(); });
  }
}

void TMainForm::RebuildRecentMenu() {
  RecentMenu->clear();
  if (Recent.Items().empty()) {
    RecentMenu->addAction(NamedIcon(QStringLiteral("text-x-generic")), QStringLiteral("&Empty"));
    return;
  }
  for (const std::string& path : Recent.Items()) {
    QAction* action = RecentMenu->addAction(NamedIcon(QStringLiteral("text-x-generic")), Q(path));
    connect(action, &QAction::triggered, this, [this, file = path] { OpenRecentFile(file); });
  }
}

void TMainForm::ToggleMessages() {
  // A floating panel is its own window, so one visibility covers both cases.
  Msgs->setVisible(Msgs->isHidden());
  Binder["ShowMsgsAction"].SetChecked(!Msgs->isHidden());
}

void TMainForm::OpenHelp() {
  QString path = QDir(ProgramFolder).filePath(QStringLiteral("help/kvprog.pdf"));
  // An installed program keeps it under share/, beside bin/.
  const QString installed = QDir::cleanPath(
      QDir(ProgramFolder).filePath(QStringLiteral("../share/kvprog/help/kvprog.pdf")));
  if (!QFileInfo::exists(path) && QFileInfo::exists(installed)) path = installed;
  if (!QFileInfo::exists(path)) {
    AddMessage("Help file not found: " + path.toStdString());
    return;
  }
  // In the program first: a desktop without a PDF viewer fails silently.
  QString why;
  if (THelpWindow::Available()) {
    if (!Help) Help = new THelpWindow(this);
    if (Help->ShowManual(path, why)) return;
  } else if (!DesktopOpensPdf()) {
    why = QStringLiteral("no PDF viewer is installed");
  }
  if (why.isEmpty() && OpenWithDesktop(QUrl::fromLocalFile(path).toString())) return;
  if (why.isEmpty()) why = QStringLiteral("no program opens it");
  const std::string text = "The manual " + path.toStdString() + " cannot be shown: " +
                           why.toStdString() + ". It is also docs/manual.md in the sources.";
  AddMessage(text);
  ShowWarning("Help", text);
}

// ---------------------------------------------------------------- pages

void TMainForm::RegisterPageKind(TPageKind kind, TPageFactory factory) {
  Factories[kind] = std::move(factory);
}

bool TMainForm::HasPageKind(TPageKind kind) const {
  auto it = Factories.find(kind);
  return it != Factories.end() && it->second;
}

void TMainForm::AddPage(TBasePage* page) {
  InTabChange = true;
  PageControlEx1->addTab(page, page->Caption());
  InTabChange = false;
  page->show();
}

void TMainForm::SetPageCaption(TBasePage* page, const QString& caption) {
  int index = PageControlEx1->indexOf(page);
  if (index >= 0) PageControlEx1->setTabText(index, caption);
}

TBasePage* TMainForm::GetActivePage() const {
  return qobject_cast<TBasePage*>(PageControlEx1->currentWidget());
}

QList<TBasePage*> TMainForm::Pages() const {
  QList<TBasePage*> pages;
  for (int i = 0; i < PageControlEx1->count(); ++i)
    if (auto* page = qobject_cast<TBasePage*>(PageControlEx1->widget(i))) pages.append(page);
  return pages;
}

QList<TBasePage*> TMainForm::PagesOfKind(TPageKind kind) const {
  QList<TBasePage*> pages;
  for (TBasePage* page : Pages())
    if (page->Kind() == kind) pages.append(page);
  return pages;
}

void TMainForm::DestroyPage(TBasePage* page) {
  page->DisconnectActions();
  InTabChange = true;
  int index = PageControlEx1->indexOf(page);
  if (index >= 0) PageControlEx1->removeTab(index);
  InTabChange = false;
  delete page;
}

void TMainForm::TabChanged(int) {
  if (InTabChange) return;
  if (auto* page = GetActivePage()) {
    page->DisconnectActions();
    page->Activate();
  }
}

void TMainForm::ShowTabMenu(const QPoint& pos) {
  int index = PageControlEx1->tabBar()->tabAt(pos);
  if (index < 0) return;
  PageControlEx1->setCurrentIndex(index);
  QMenu menu(this);
  menu.addAction(QStringLiteral("&Close"), this, [this] { ClosePage(); });
  menu.exec(PageControlEx1->tabBar()->mapToGlobal(pos));
}

void TMainForm::ClosePage() {
  TBasePage* page = GetActivePage();
  if (!page || !page->CloseQuery()) return;
  int index = PageControlEx1->currentIndex();
  DestroyPage(page);
  Binder["CloseAction"].SetEnabled(false);
  setWindowTitle(Q(BaseWindowTitle()));
  if (PageControlEx1->count() == 0) return;
  InTabChange = true;
  PageControlEx1->setCurrentIndex(std::min(index, PageControlEx1->count() - 1));
  InTabChange = false;
  GetActivePage()->Activate();
}

// Places a new page, opens the file in it and makes it the active tab; false
// when the page could not open it (the page is gone then).
bool TMainForm::PlaceAndOpen(TBasePage* page, const std::string& path) {
  AddPage(page);
  if (!page->OpenFile(path)) {
    DestroyPage(page);
    if (auto* active = GetActivePage()) active->Activate();
    return false;
  }
  InTabChange = true;
  PageControlEx1->setCurrentWidget(page);
  InTabChange = false;
  return true;
}

void TMainForm::SayNotBuilt(TPageKind kind) {
  AddMessage(std::string("The ") + PageKindName(kind) + " page is not available yet");
}

TBasePage* TMainForm::NewPage(TPageKind kind) {
  TBasePage* active = GetActivePage();
  if (!HasPageKind(kind)) {
    SayNotBuilt(kind);
    return nullptr;
  }
  if (active) active->DisconnectActions();
  TBasePage* page = Factories[kind](*this);
  if (kind == TPageKind::Text || kind == TPageKind::Programmer) page->NeverSaved = true;
  if (!PlaceAndOpen(page, {})) return nullptr;
  page->Activate();
  return page;
}

bool TMainForm::OpenFileByExtension(const std::string& path) {
  TBasePage* active = GetActivePage();
  const TOpenDecision decision = DecideOpen(
      path, active != nullptr, active ? active->Kind() : TPageKind::Programmer, OpenFileInSamePage);
  if (decision.Step != TOpenStep::NewPage || HasPageKind(decision.Kind)) {
    if (active) active->DisconnectActions();
  }
  switch (decision.Step) {
  case TOpenStep::Ignore:
    // Nothing opens; the active page keeps its commands.
    if (active) active->Activate();
    break;
  case TOpenStep::ReuseActive:
    active->OpenFile(path);
    if (GetActivePage() == active) active->Activate();
    break;
  case TOpenStep::NewPage: {
    if (!HasPageKind(decision.Kind)) {
      AddMessage("Cannot open " + path + ": the " + PageKindName(decision.Kind) +
                 " page is not available yet");
      break;
    }
    TBasePage* page = Factories[decision.Kind](*this);
    if (!PlaceAndOpen(page, path)) break;
    if (decision.Kind == TPageKind::Programmer) page->NeverSaved = false;
    page->Activate();
    break;
  }
  }
  return true;
}

QString TMainForm::OpenFilter() {
  return QStringLiteral(
      "All files (*.*);;Binary files (*.bin);;Intel Hex Format files (*.hex);;"
      "Motorola S Format files (*.s19 *.s28 *.s37 *.mot);;Rich Text Format files (*.rtf);;"
      "Text files (*.txt);;JPeg files (*.jpg);;Bitmap files  (*.bmp);;Gif files (*.gif);;"
      "Png files (*.png);;Korvane Script files (*.ksc *.kds)");
}

void TMainForm::OpenFiles(const QStringList& paths) {
  for (const QString& path : paths) {
    Recent.Add(path.toStdString());
    OpenFileByExtension(path.toStdString());
  }
}

void TMainForm::OpenRecentFile(const std::string& path) {
  if (!QFileInfo::exists(Q(path))) {
    ShowErrorBox(QStringLiteral("Error"), Q(path) + QStringLiteral(" Not Exist"));
    return;
  }
  Recent.Add(path);
  OpenFileByExtension(path);
}

void TMainForm::SetDocumentTitle(const std::string& name, bool modified) {
  setWindowTitle(Q(DocumentWindowTitle(name, modified)));
}

// ---------------------------------------------------------------- window events

void TMainForm::closeEvent(QCloseEvent* event) {
  for (TBasePage* page : Pages()) {
    if (!page->CloseQuery()) {
      event->ignore();
      return;
    }
  }
  if (OnSaveSettings) OnSaveSettings();
  event->accept();
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event) {
  OpenDroppedUrls(event->mimeData()->urls());
  event->acceptProposedAction();
}

void TMainForm::OpenDroppedUrls(const QList<QUrl>& urls) {
  for (const QUrl& url : urls)
    if (url.isLocalFile()) OpenFileByExtension(url.toLocalFile().toStdString());
}

bool TMainForm::OpenCommandLineFile(const std::string& path) {
  if (!QFileInfo::exists(Q(path))) {
    ShowErrorBox(QStringLiteral("Error loading file"), Q(path) + QStringLiteral(" not exist"));
    return false;
  }
  OpenFileByExtension(path);
  return true;
}

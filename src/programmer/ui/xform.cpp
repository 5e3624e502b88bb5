#include "programmer/ui/xform.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "devices/devbase.h"
#include "devices/fileplace.h"
#include "editor/crc32.h"
#include "editor/datafile.h"
#include "editor/statuspanel.h"
#include "editor/ui/replaceform.h"
#include "editor/ui/xhexeditview.h"
#include "families/rangefields.h"
#include "families/ui/devgroupframeview.h"
#include "families/ui/hc05bconframeview.h"
#include "families/ui/panelview.h"
#include "shell/hexeditopt.h"
#include "shell/ui/fontfallback.h"
#include "shell/ui/mainwin.h"
#include "shell/windowtitle.h"
#include "programmer/ui/xformshared.h"

using namespace hep;

const THexEditOptions* THepPage::HexOptions = nullptr;
bool THepPage::ProgramModifiedOnlyDef = false;
int THepPage::PanelWidth = 150;
THepPage* THepPage::LastProgrammerPage = nullptr;
std::function<void(THepPage&, TDevice&)> THepPage::OnDeviceAttached;
const char* const THepPage::SaveFilter =
    "Any File (*.*)|*.*|Binary file (*.bin)|*.bin|Intel Hex Format file (*.hex)|*.hex|"
    "Motorola S Format file (*.s19, *.s28, *.s37, *.mot)|*.s19;*.s28;*.s37;*.mot";

// ---------------------------------------------------------------- creation

THepPage::THepPage(TMainForm& mainForm, QWidget* parent)
    : TBasePage(mainForm, TPageKind::Programmer, parent) {
  setObjectName(QStringLiteral("HepPage"));
  OnBeep = [] { QApplication::beep(); };

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  Splitter1 = new QSplitter(Qt::Horizontal, this);
  Splitter1->setObjectName(QStringLiteral("Splitter1"));
  Splitter1->setChildrenCollapsible(false);
  layout->addWidget(Splitter1);
  auto* left = new QWidget(Splitter1);
  auto* right = new QWidget(Splitter1);
  right->setObjectName(QStringLiteral("RightPanel"));
  RightPanel = right;
  BuildLeft(left);
  BuildRight(right);
  Splitter1->addWidget(left);
  Splitter1->addWidget(right);
  Splitter1->setStretchFactor(0, 1);
  Splitter1->setStretchFactor(1, 0);
  connect(Splitter1, &QSplitter::splitterMoved, this, [this] {
    // Every page opening a file takes the width the user left.
    const QList<int> sizes = Splitter1->sizes();
    if (sizes.size() == 2 && sizes[1] > 0) PanelWidth = sizes[1];
  });

  XHexEdit1 = &XHexEditView->Buffer();
  HookEditor();
  // Ctrl+F opens the find bar (and never closes it, as the toggle would).
  auto* findKey = new QShortcut(QKeySequence::Find, this);
  findKey->setContext(Qt::WidgetWithChildrenShortcut);
  connect(findKey, &QShortcut::activated, this, &THepPage::OpenFindBar);

  ModifiedList.OnChange = [this](TModifiedList&) {
    if (IsActive()) Actions()["UnmarkModifiedAction"].SetEnabled(ModifiedList.Count() > 0);
  };
  ProgramModifiedOnly = ProgramModifiedOnlyDef;
  FindReplace.FindHex = true;
  FindReplace.MatchCase = false;

  // The group entries, the first shown as chosen without attaching it.
  FillDeviceList(TE2Opr{oDeviceGroup});
  if (DeviceSelectBox.Count() > 0) DeviceSelectBox.ItemIndex = 0;
  SyncDeviceBox();
  BringToFront("group");
}

THepPage::~THepPage() {
  if (LastProgrammerPage == this) LastProgrammerPage = nullptr;
  // The widgets go first: they hold the panel models and the buffer, which
  // the bases own or outlive.
  XHexEdit1->OnMoveCaret = nullptr;
  XHexEdit1->OnChange = nullptr;
  XHexEdit1->OnUndoRedo = nullptr;
  XHexEdit1->OnChangeSelection = nullptr;
  XHexEdit1->OnModified = nullptr;
  XHexEdit1->OnChangeInputMode = nullptr;
  XHexEdit1->OnBeforeReplace = nullptr;
  XHexEdit1->OnRefreshView = nullptr;
  ModifiedList.OnChange = nullptr;
  if (Device) Device->DetachPage(this);
  delete Splitter1;
  XHexEdit1 = nullptr;
}

QToolButton* THepPage::AddBarButton(QToolBar* bar, const char* name, const QString& caption,
                                    const QString& hint) {
  auto* button = new QToolButton(bar);
  button->setObjectName(QString::fromLatin1(name));
  button->setText(caption);
  button->setToolTip(hint);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  bar->addWidget(button);
  // Framed: a flat caption beside an edit reads as its label, not as a command.
  button->setAutoRaise(false);
  return button;
}

// A bar button that runs a shared action and mirrors its enabled and checked
// state, keeping its own caption.
QToolButton* THepPage::AddActionButton(QToolBar* bar, const char* name, const QString& caption,
                                       const QString& hint, const char* actionName) {
  QToolButton* button = AddBarButton(bar, name, caption, hint);
  QAction* action = MainForm.QtAction(actionName);
  if (!action) return button;
  button->setCheckable(action->isCheckable());
  auto mirror = [button, action] {
    button->setEnabled(action->isEnabled());
    if (action->isCheckable()) button->setChecked(action->isChecked());
  };
  mirror();
  connect(action, &QAction::changed, button, mirror);
  connect(button, &QToolButton::clicked, action, [action] { action->trigger(); });
  return button;
}

QLineEdit* THepPage::AddBarEdit(QToolBar* bar, const char* name, const QString& hint, int chars) {
  auto* edit = new QLineEdit(bar);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setToolTip(hint);
  if (chars > 0)
    edit->setFixedWidth(
        edit->fontMetrics().horizontalAdvance(QString(chars + 2, QLatin1Char('0'))) + 12);
  QPalette p = edit->palette();
  p.setColor(QPalette::Base, p.color(QPalette::Button));
  edit->setPalette(p);
  bar->addWidget(edit);
  return edit;
}

void THepPage::BuildLeft(QWidget* left) {
  auto* column = new QVBoxLayout(left);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  XHexEditView = new TXHexEditView(left);
  XHexEditView->setObjectName(QStringLiteral("XHexEdit1"));
  column->addWidget(XHexEditView, 1);

  auto* watcher = new TEditWatcher(this);

  // Monitor bar
  MonitorBar1 = new QToolBar(QStringLiteral("Monitor"), left);
  MonitorBar1->setObjectName(QStringLiteral("MonitorBar"));
  LengthBtn = AddBarButton(MonitorBar1, "MonitorLengthBtn",
                           QString::fromLatin1(TStatusPanel::MonitorLengthCaptionNow()),
                           QStringLiteral("Data Length"));
  OrderBtn = AddBarButton(MonitorBar1, "MonitorOrderBtn",
                          QString::fromLatin1(TStatusPanel::MonitorOrderCaptionNow()),
                          QStringLiteral("Data Order"));
  MonitorEdit1 =
      AddBarEdit(MonitorBar1, "MonitorEdit", QStringLiteral("Unsigned/Signed/Float "), 0);
  MonitorEdit1->setReadOnly(true);
  MonitorEdit1->setMinimumWidth(MonitorEdit1->fontMetrics().horizontalAdvance(QString(60, 'W')) /
                                2);
  MonitorLegend1 = new QLabel(MonitorBar1);
  MonitorLegend1->setObjectName(QStringLiteral("MonitorLegend"));
  MonitorLegend1->setStyleSheet(QStringLiteral("QLabel { color: palette(mid); padding-left: 6px; }"));
  MonitorBar1->addWidget(MonitorLegend1);
  connect(LengthBtn, &QToolButton::clicked, this, &THepPage::MonitorLengthClick);
  connect(OrderBtn, &QToolButton::clicked, this, &THepPage::MonitorOrderClick);
  column->addWidget(MonitorBar1);

  // Find bar
  FindBar1 = new QToolBar(QStringLiteral("Find"), left);
  FindBar1->setObjectName(QStringLiteral("FindBar"));
  QToolButton* hexBtn =
      AddActionButton(FindBar1, "FindHexBtn", QStringLiteral("Hex"), QString(), "FindHexAction");
  // The toggle's caption says the mode ("Hex" or "Text").
  if (QAction* a = MainForm.QtAction("FindHexAction"))
    connect(a, &QAction::changed, hexBtn,
            [this, hexBtn] { hexBtn->setText(QString::fromLatin1(FindReplace.HexCaption())); });
  FindEdit1 = AddBarEdit(FindBar1, "FindEdit", QStringLiteral("Find Data"), 24);
  AddActionButton(FindBar1, "PrevBtn", QStringLiteral("Prev"), QString(), "PrevAction");
  AddActionButton(FindBar1, "NextBtn", QStringLiteral("Next"), QString(), "NextAction");
  ReplaceEdit1 = AddBarEdit(FindBar1, "ReplaceEdit", QStringLiteral("Replace Data"), 24);
  AddActionButton(FindBar1, "ReplaceBtn", QStringLiteral("Replace"), QString(), "ReplaceAction");
  AddActionButton(FindBar1, "ReplaceAllBtn", QStringLiteral("All"), QString(), "ReplaceAllAction");
  FindStatus1 = new QLabel(FindBar1);
  FindStatus1->setObjectName(QStringLiteral("FindStatus"));
  FindStatus1->setStyleSheet(QStringLiteral("QLabel { color: #b00000; padding-left: 6px; }"));
  FindBar1->addWidget(FindStatus1);
  connect(FindEdit1, &QLineEdit::textEdited, this, &THepPage::FindEditChanged);
  connect(ReplaceEdit1, &QLineEdit::textEdited, this, &THepPage::ReplaceEditChanged);
  column->addWidget(FindBar1);

  // Main bar
  MainBar1 = new QToolBar(QStringLiteral("Status"), left);
  MainBar1->setObjectName(QStringLiteral("MainBar"));
  QToolButton* offsetBtn = AddBarButton(MainBar1, "OffsetBtn", QStringLiteral("Offset"),
                                        QStringLiteral("Hex/Dec/Octal Offset"));
  OffsetEdit1 = AddBarEdit(MainBar1, "OffsetEdit", QStringLiteral("Go to Offset"), 7);
  QToolButton* dataBtn = AddBarButton(MainBar1, "DataBtn", QStringLiteral("Data"),
                                      QStringLiteral("Hex/Dec/Octal/Bin Data"));
  DataEdit1 = AddBarEdit(MainBar1, "DataEdit", QStringLiteral("Current Data"), 3);
  QToolButton* sizeBtn = AddBarButton(MainBar1, "SizeBtn", QStringLiteral("Size"),
                                      QStringLiteral("Hex/Dec/Octal File Size"));
  SizeEdit1 = AddBarEdit(MainBar1, "SizeEdit", QStringLiteral("File Size"), 9);
  SizeEdit1->setReadOnly(true);
  QToolButton* crcBtn = AddBarButton(MainBar1, "CrcBtn", QStringLiteral("CRC"), QString());
  CrcEdit1 = AddBarEdit(MainBar1, "CrcEdit", QString(), 9);
  CrcEdit1->setReadOnly(true);
  InsertBtn = AddBarButton(MainBar1, "InsertBtn", QStringLiteral("Over"),
                           QStringLiteral("Toggle Input Mode"));
  AddActionButton(MainBar1, "FindBarBtn", QStringLiteral("Find/Replace"), QString(),
                  "FindBarAction");
  AddActionButton(MainBar1, "MonitorBarBtn", QStringLiteral("Monitor"), QString(),
                  "MonitorBarAction");
  connect(offsetBtn, &QToolButton::clicked, this, &THepPage::OffsetBtnClick);
  connect(dataBtn, &QToolButton::clicked, this, &THepPage::DataBtnClick);
  connect(sizeBtn, &QToolButton::clicked, this, &THepPage::SizeBtnClick);
  connect(crcBtn, &QToolButton::clicked, this, &THepPage::CrcBtnClick);
  connect(InsertBtn, &QToolButton::clicked, this, &THepPage::InsertBtnClick);
  column->addWidget(MainBar1);

  for (QLineEdit* edit : {FindEdit1, ReplaceEdit1, OffsetEdit1, DataEdit1})
    edit->installEventFilter(watcher);
  watcher->OnEnter = [this](QLineEdit* edit) {
    if (edit == FindEdit1) {
      // Enter searches on from the match found last.
      FindEditChanged(FindEdit1->text());
      if (Actions()["NextAction"].Enabled) Actions()["NextAction"].Execute(nullptr);
    } else if (edit == OffsetEdit1)
      GoToOffset(OffsetEdit1->text());
    else if (edit == DataEdit1)
      EnterCurrentData(DataEdit1->text());
  };
  watcher->OnFocusIn = [this](QLineEdit* edit) {
    if (edit != DataEdit1 || !XHexEdit1) return;
    // The byte the edit stands for is shown selected.
    const int32_t caret = XHexEdit1->CaretOffset();
    XHexEdit1->SetSelection(true, caret, caret);
    XHexEdit1->RefreshView();
  };
  watcher->OnFocusOut = [this](QLineEdit* edit) {
    if (!XHexEdit1) return;
    if (edit == DataEdit1) {
      int32_t s = 0, e = 0;
      XHexEdit1->GetSelection(s, e);
      XHexEdit1->SetSelection(false, s, e);
      XHexEdit1->RefreshView();
    } else if (edit == FindEdit1 || edit == ReplaceEdit1) {
      UpdateFindActions();
    }
  };
  ApplyMasks();

  // The editor's menu: the shared actions, as the main menu has them.
  EditorMenu = new QMenu(this);
  for (const char* name :
       {"CloseAction", "-", "UndoAction", "RedoAction", "-", "CutAction", "CopyAction",
        "PasteAction", "DeleteAction", "-", "NumPerLineAction", "WordViewAction"}) {
    if (name[0] == '-')
      EditorMenu->addSeparator();
    else if (QAction* a = MainForm.QtAction(name))
      EditorMenu->addAction(a);
  }
  XHexEditView->SetContextMenu(EditorMenu);
}

void THepPage::BuildRight(QWidget* right) {
  auto* column = new QVBoxLayout(right);
  column->setContentsMargins(0, 0, 0, 0);
  PageControl = new QTabWidget(right);
  PageControl->setObjectName(QStringLiteral("PageControl1"));
  // Both tab captions stay readable however narrow the panel is made.
  PageControl->setUsesScrollButtons(false);
  column->addWidget(PageControl);

  auto* programmer = new QWidget;
  programmer->setObjectName(QStringLiteral("ProgrammerTab"));
  auto* pcol = new QVBoxLayout(programmer);
  pcol->setContentsMargins(4, 4, 4, 4);
  auto* row = new QHBoxLayout;
  DeviceSelectBox1 = new QComboBox(programmer);
  DeviceSelectBox1->setObjectName(QStringLiteral("DeviceSelectBox"));
  DeviceSelectBox1->setMaxVisibleItems(30);
  DeviceSelectBox1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  DeviceSelectBox1->setMinimumContentsLength(12);
  row->addWidget(DeviceSelectBox1, 1);
  AllDevicesBtn = new QToolButton(programmer);
  AllDevicesBtn->setObjectName(QStringLiteral("AllDevicesBtn"));
  AllDevicesBtn->setText(QStringLiteral("All"));
  AllDevicesBtn->setToolTip(QStringLiteral("All Devices"));
  row->addWidget(AllDevicesBtn);
  pcol->addLayout(row);
  DeviceInfoText1 = new QLabel(programmer);
  DeviceInfoText1->setObjectName(QStringLiteral("DeviceInfoText"));
  DeviceInfoText1->setWordWrap(true);
  pcol->addWidget(DeviceInfoText1);
  FrameStack = new QStackedWidget(programmer);
  FrameStack->setObjectName(QStringLiteral("FrameStack"));
  GroupView = new TDevGroupFrameView(*this, FrameStack);
  NotBuilt = new QLabel(FrameStack);
  NotBuilt->setObjectName(QStringLiteral("NotBuiltLabel"));
  NotBuilt->setWordWrap(true);
  NotBuilt->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  FrameStack->addWidget(GroupView);
  FrameStack->addWidget(NotBuilt);
  pcol->addWidget(FrameStack, 1);
  PageControl->addTab(programmer, QStringLiteral("Programmer"));

  auto* connections = new QWidget;
  connections->setObjectName(QStringLiteral("ConnectionsTab"));
  auto* ccol = new QVBoxLayout(connections);
  ccol->setContentsMargins(4, 4, 4, 4);
  ConnectionView = new THC05BConFrameView(ConnectionPanel, connections);
  ccol->addWidget(ConnectionView, 1);
  PageControl->addTab(connections, QStringLiteral("Connections"));

  // The choice runs after the box has closed its list: attaching may refill it.
  connect(DeviceSelectBox1, &QComboBox::activated, this, &THepPage::SelectDeviceItem,
          Qt::QueuedConnection);
  connect(AllDevicesBtn, &QToolButton::clicked, this, &THepPage::AllDevicesClick);
}

void THepPage::resizeEvent(QResizeEvent* event) {
  TBasePage::resizeEvent(event);
  FitRightPanel();
}

void THepPage::PanelCreated(TPanel& panel) {
  if (TPanelCheck* check = panel.FindCheck(ProgramModifiedOnlyCaption))
    check->Checked = ProgramModifiedOnlyDef;
  TPanelView* view = CreatePanelView(panel, FrameStack);
  if (!view) return;
  PanelViews[panel.Kind] = view;
  FrameStack->addWidget(view);
  // After a panel's button has run its operation, the buffer and the status
  // panel show the outcome.
  for (QPushButton* button : view->findChildren<QPushButton*>())
    connect(button, &QPushButton::clicked, this, [this] {
      RefreshStatusPanel();
      UpdateTitle();
    });
  if (auto* box = view->findChild<QCheckBox*>(QStringLiteral("ProgramModifiedOnlyCheck")))
    connect(box, &QCheckBox::clicked, this, &THepPage::ProgramModifiedOnlyClick);
  view->Refresh();
}

TPanelView* THepPage::PanelView(const std::string& kind) const {
  auto it = PanelViews.find(kind);
  return it == PanelViews.end() ? nullptr : it->second;
}

void THepPage::HookEditor() {
  TXHexEdit& e = *XHexEdit1;
  e.OnMoveCaret = [this](TXHexEdit&, int32_t) { RefreshStatusPanel(); };
  // Every editing command (fills, deletes, undo, find, device reads) ends
  // with a redraw: the status fields follow it, so none is left stale.
  e.OnRefreshView = [this, drawView = std::move(e.OnRefreshView)](TXHexEdit& editor) {
    // A device's range update (an AVR's flash or EEPROM) ends in a redraw.
    SyncWordView();
    if (drawView) drawView(editor);
    if (!CrcEdit1->text().isEmpty()) CrcBtnClick();
    RefreshStatusPanel();
  };
  e.OnChangeInputMode = [this](TXHexEdit&, bool insert) {
    InsertBtn->setText(insert ? QStringLiteral("Insert") : QStringLiteral("Over"));
  };
  // Typed bytes are always marked; the box decides only whether Program
  // writes just the marks.
  e.OnChange = [this](TXHexEdit&, uint8_t, int32_t offset) { ModifiedList.AddOffset(offset); };
  e.OnUndoRedo = [this](TXHexEdit&, bool undo, bool redo) {
    if (!IsActive()) return;
    Actions()["UndoAction"].SetEnabled(undo);
    Actions()["RedoAction"].SetEnabled(redo);
  };
  e.OnChangeSelection = [this](TXHexEdit&, bool, int32_t, int32_t) { UpdateSelectionActions(); };
  e.OnModified = [this](TXHexEdit&, bool) { UpdateTitle(); };
  e.OnBeforeReplace = [this](TXHexEdit&, int32_t, int32_t, bool& cancel) {
    FindReplace.BeforeReplace(cancel);
  };

  TXHexEditView& v = *XHexEditView;
  v.OnDrawHex = [this](int32_t offset, QColor& colour) { return ModifiedColour(offset, colour); };
  v.OnDrawText = v.OnDrawHex;
  v.OnPasteEnable = [this](bool enable) {
    if (!IsActive()) return;
    Actions()["PasteAction"].SetEnabled(enable);
    Actions()["PasteHexAction"].SetEnabled(enable);
  };
  v.OnBeforeDrop = [this] { return AskSaveBeforeReplacing(); };
  v.OnDropFile = [this](const std::string&) {
    // A dropped file is read as it is: Save writes its bytes back unchanged.
    FileFormat = dfBinary;
    FileIsText = true;
    SetCaption(Q(XHexEdit1->GetFileTitle()));
    RefreshStatusPanel();
  };
  v.OnClose = [this] {
    // Out of the editor's own handler before the page goes.
    QPointer<THepPage> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
          if (!self) return;
          TMainForm& form = self->MainForm;
          if (form.GetActivePage() == self) {
            form.ClosePage();
          } else if (self->CloseQuery()) {
            form.DestroyPage(self);
            // Destroying a page takes the window's commands away from the
            // page in front: it takes them back.
            if (TBasePage* active = form.GetActivePage()) active->Activate();
          }
        },
        Qt::QueuedConnection);
  };
}

// ---------------------------------------------------------------- registration

void RegisterProgrammerPage(TMainForm& form) {
  form.RegisterPageKind(TPageKind::Programmer, [](TMainForm& m) { return new THepPage(m); });
  form.DevicePageOf = [](TBasePage* page) -> TDevicePage* { return qobject_cast<THepPage*>(page); };
}

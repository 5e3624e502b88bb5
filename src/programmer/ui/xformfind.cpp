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

// ---------------------------------------------------------------- find bar

void THepPage::UpdateFindActions() {
  if (!IsActive()) return;
  Actions()["NextAction"].SetEnabled(FindReplace.CanFind());
  Actions()["PrevAction"].SetEnabled(FindReplace.CanFind());
  Actions()["ReplaceAction"].SetEnabled(FindReplace.CanReplace());
  Actions()["ReplaceAllAction"].SetEnabled(FindReplace.CanReplace());
}

void THepPage::FindEditChanged(const QString& text) {
  FindStatus1->clear();
  if (!FindReplace.SetFindText(Bytes(text))) {
    FindEdit1->clear();
    Beep();
  }
  UpdateFindActions();
}

void THepPage::ReplaceEditChanged(const QString& text) {
  if (!FindReplace.SetReplaceText(Bytes(text))) {
    ReplaceEdit1->clear();
    Beep();
  }
  UpdateFindActions();
}

void THepPage::ToggleFindHex() {
  std::string findText, replaceText;
  FindReplace.ToggleHex(findText, replaceText);
  FindEdit1->setText(Bytes(findText));
  ReplaceEdit1->setText(Bytes(replaceText));
  TSharedAction& hex = Actions()["FindHexAction"];
  hex.Caption = FindReplace.HexCaption();
  hex.SetEnabled(hex.Enabled); // shows the caption
  UpdateFindActions();
}

// ---------------------------------------------------------------- selection, marks, bars

void THepPage::UpdateSelectionActions() {
  if (!XHexEdit1 || !IsActive()) return;
  const bool sel = XHexEdit1->SelActive();
  TActionBinder& a = Actions();
  for (const char* name :
       {"CopyAction", "CutAction", "CopyDumpAction", "DeleteAction", "Fill00hAction",
        "FillFFhAction", "FillCurrentAction", "SwapBytesAction"})
    a[name].SetEnabled(sel && a[name].Bound());
  a["MarkModifiedAction"].SetEnabled(sel && a["MarkModifiedAction"].Bound());
}

void THepPage::MarkModified() {
  int32_t first = 0, last = 0;
  if (!XHexEdit1->NormalisedSelection(first, last)) return;
  // One notice for the whole run, not one per byte.
  auto notify = std::move(ModifiedList.OnChange);
  ModifiedList.OnChange = nullptr;
  for (int32_t o = first; o <= last; ++o)
    ModifiedList.AddOffset(o);
  ModifiedList.OnChange = std::move(notify);
  if (ModifiedList.OnChange) ModifiedList.OnChange(ModifiedList);
  int32_t s = 0, e = 0;
  XHexEdit1->GetSelection(s, e);
  XHexEdit1->SetSelection(false, s, e);
  XHexEdit1->RefreshView();
}

void THepPage::UnmarkModified() {
  ModifiedList.Clear();
  XHexEdit1->RefreshView();
}

void THepPage::FillCurrentValue() {
  uint8_t value = 0;
  if (!TStatusPanel::ParseData(DataEdit1->text().toStdString(), XHexEdit1->HexMode(), value)) {
    Beep();
    return;
  }
  XHexEdit1->FillSelection(value);
}

bool THepPage::ModifiedColour(int32_t offset, QColor& colour) const {
  if (!ModifiedList.Contains(offset)) return false;
  colour = ToQColor((HexOptions ? *HexOptions : DefaultHexOptions()).ModifiedColor);
  return true;
}

void THepPage::OpenFindBar() {
  TSharedAction& action = Actions()["FindBarAction"];
  if (!action.Checked) {
    action.Checked = true;
    action.SetChecked(true);
  }
  FindBar1->setHidden(false);
  FindEdit1->setFocus(Qt::ShortcutFocusReason);
  FindEdit1->selectAll();
}

void THepPage::ShowBars() {
  MonitorBar1->setHidden(!Actions()["MonitorBarAction"].Checked);
  FindBar1->setHidden(!Actions()["FindBarAction"].Checked);
}

void THepPage::ToggleBar(const char* actionName, QToolBar* bar) {
  TSharedAction& action = Actions()[actionName];
  // A menu click has flipped the check already; a call from elsewhere has not.
  if (bar->isHidden() != action.Checked) action.Checked = !action.Checked;
  bar->setHidden(!action.Checked);
  action.SetChecked(action.Checked);
}

void THepPage::SetWordView(bool on) {
  WordViewOn = on;
  SyncWordView();
}

bool THepPage::WordViewAvailable() const {
  return Device && Device->BufferWords().Bytes == 2;
}

void THepPage::SyncWordView() {
  const TDevice::TBufferWords words = Device ? Device->BufferWords() : TDevice::TBufferWords{};
  const bool available = words.Bytes == 2;
  XHexEditView->SetWordView(available && WordViewOn ? 2 : 1, words.LowFirst);
  if (!IsActive()) return;
  TSharedAction& action = Actions()["WordViewAction"];
  action.Checked = available && WordViewOn;
  action.SetEnabled(available && action.Bound());
}

void THepPage::ApplyHexOptions(const THexEditOptions& options) {
  TXHexEditView& v = *XHexEditView;
  if (THexEditOptions::BytesPerLineApplies(options.BytePerLine))
    v.SetBytesPerLine(options.BytePerLine);
  v.SetColours(ToQColor(options.BGColor), ToQColor(options.HighLightColor),
               ToQColor(options.HighLightTextColor));
  v.SetHexGroup(options.HexGroup);
  v.SetTextAllChars(options.TextAllChars);
  if (THexEditOptions::UndoLimitApplies(options.UndoLimit))
    XHexEdit1->SetMaxUndo(options.UndoLimit);
  v.SetFonts(ToQFont(options.OffsetFont), ToQFont(options.HexFont), ToQFont(options.TextFont));
  v.SetTextColours(ToQColor(options.OffsetFont.Color), ToQColor(options.HexFont.Color),
                   ToQColor(options.TextFont.Color));
}

QToolButton* THepPage::Button(const QString& objectName) const {
  return findChild<QToolButton*>(objectName);
}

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
#include "editor/findreplace.h"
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

// ---------------------------------------------------------------- TBasePage

bool THepPage::IsActive() const {
  return MainForm.GetActivePage() == this;
}

TBasePage* THepPage::Activate() {
  XHexEditView->ResetView();
  InsertBtn->setText(TXHexEdit::InsertMode() ? QStringLiteral("Insert") : QStringLiteral("Over"));
  ShowBars();
  ConnectActions();
  // The device takes this page's buffer, range and panels back.
  TDevicePage::Activate();
  // The part in the (virtual) socket is the device of the page in front.
  if (Device && OnDeviceAttached) OnDeviceAttached(*this, *Device);
  RefreshFrames();
  RefreshStatusPanel();
  UpdateTitle();
  return this;
}

bool THepPage::AskSaveBeforeReplacing() {
  if (!XHexEdit1->Modified()) return true;
  if (MainForm.AskYesNo("Warning", "Save changes to " + XHexEdit1->FileName() + "?") !=
      TAnswer::Yes)
    return true;
  // A failed or abandoned save keeps the buffer: nothing replaces it.
  return Save();
}

bool THepPage::OpenFile(const std::string& path) {
  const int32_t before = XHexEdit1->DataSize();
  if (!AskSaveBeforeReplacing()) return false;
  ApplyHexOptions(HexOptions ? *HexOptions : DefaultHexOptions());
  const int total = std::max(Splitter1->width(), PanelWidth + 200);
  Splitter1->setSizes({total - PanelWidth, PanelWidth});
  std::string fallback; // why a text file was read as raw binary
  bool placed = false;  // a record file laid out as the device's buffer
  if (path.empty()) {
    XHexEdit1->NewData(MainForm.NewPageName(), 0);
    FileFormat = dfBinary;
    FileIsText = false;
  } else {
    const TLoadResult result = LoadDataFile(path, *XHexEdit1);
    if (result.Status != TLoadStatus::Loaded) {
      // The buffer is as it was; the page itself is the caller's to keep or drop.
      if (!result.Message.empty()) MainForm.AddMessage(result.Message);
      // A field that is not hex says so in the box; a file that cannot be read, "I/O Error ".
      MainForm.ShowWarning("Warning", result.Status == TLoadStatus::ConversionError
                                          ? path + ": " + result.Message
                                          : std::string("I/O Error "));
      return false;
    }
    if (result.FellBackToRaw) fallback = RawFallbackText(path, result);
    if (result.LooksLike != dfBinary && !result.FellBackToRaw)
      fallback = LooksLikeText(path, result);
    FileFormat = result.FellBackToRaw ? dfBinary : result.Format;
    FileIsText = result.FellBackToRaw;
    // The file's layout as the device's buffer has it (an area a toolchain
    // writes at a device address of its own), the device's blank value where
    // the file is silent.
    if (Device && !result.FellBackToRaw && result.Format != dfBinary) {
      const TPlacedFile file = PlaceFile(
          Device, XHexEdit1->Data(), static_cast<std::size_t>(XHexEdit1->DataSize()), result.Held);
      XHexEdit1->SetLastIndex(static_cast<int32_t>(file.Bytes.size()) - 1);
      std::copy(file.Bytes.begin(), file.Bytes.end(), XHexEdit1->Data());
      placed = true;
    } else if (Device && !result.FellBackToRaw) {
      std::vector<std::uint8_t> bytes(XHexEdit1->Data(), XHexEdit1->Data() + XHexEdit1->DataSize());
      const std::size_t size = bytes.size();
      Device->FileToBuffer(bytes);
      if (bytes.size() != size) XHexEdit1->SetLastIndex(static_cast<int32_t>(bytes.size()) - 1);
      std::copy(bytes.begin(), bytes.end(), XHexEdit1->Data());
    }
  }
  SetCaption(Q(XHexEdit1->GetFileTitle()));
  if (const int32_t size = XHexEdit1->DataSize(); size < before) {
    XHexEdit1->SetLastIndex(before - 1);
    // Past a record file's last byte the device is blank too.
    if (placed)
      for (int32_t i = size; i < before; ++i)
        XHexEdit1->Data()[i] = Device->BlankByte(i);
  }
  if (!EverOpened) {
    EverOpened = true;
    // A new page takes the last chosen device; a page made for a file, the list of all.
    if (path.empty())
      NewPageSelection();
    else
      SelectDeviceByName("gdevall");
    AfterAttach();
  }
  XHexEditView->ResetView();
  RefreshStatusPanel();
  UpdateTitle();
  if (!fallback.empty()) {
    // The buffer holds the file's text, not its records: never only a line in the panel.
    MainForm.AddMessage(fallback);
    MainForm.ShowWarning("Warning", fallback);
  }
  return true;
}

bool THepPage::SaveFile(const std::string& path) {
  if (path.empty()) return SaveInFormat(path, FileFormat, !FileIsText);
  return SaveInFormat(path, FormatFromExtension(path), true);
}

bool THepPage::SaveFileAs(const std::string& path, int filter) {
  // The pairs of SaveFilter: any file, binary, Intel HEX, S-records.
  static constexpr TDataFormat byFilter[] = {dfBinary, dfBinary, dfIntelHex, dfSRecord};
  const TDataFormat format =
      filter >= 1 && filter <= 3 ? byFilter[filter] : FormatFromExtension(path);
  return SaveInFormat(path, format, true);
}

bool THepPage::SaveInFormat(const std::string& path, TDataFormat format, bool deviceLayout) {
  // The file's layout, as the command line writes it (a word kept elsewhere).
  std::function<void(std::vector<std::uint8_t>&)> toFile;
  if (Device && deviceLayout) toFile = [this](std::vector<std::uint8_t>& bytes) { Device->BufferToFile(bytes); };
  if (!XHexEdit1->SaveToFile(path, format, toFile)) return false;
  FileFormat = format;
  FileIsText = !deviceLayout;
  NeverSaved = false;
  SetCaption(Q(XHexEdit1->GetFileTitle()));
  UpdateTitle();
  return true;
}

bool THepPage::Save() {
  return NeverSaved ? SaveAs() : SaveFile("");
}

bool THepPage::SaveAs() {
  return SaveAsDialog(XHexEdit1->FileName(), SaveFilter, "bin");
}

bool THepPage::CloseQuery() {
  // Through Save As when the page has no file yet.
  return !XHexEdit1->Modified() || AskSaveChanges(XHexEdit1->FileName(), [this] { return Save(); });
}

std::string THepPage::GetFileName() {
  return XHexEdit1->FileName();
}

void THepPage::ConnectActions() {
  TActionBinder& a = Actions();
  TXHexEdit& e = *XHexEdit1;
  TXHexEditView& v = *XHexEditView;
  const bool sel = e.SelActive();
  a["FindHexAction"].Caption = FindReplace.HexCaption();
  a["FindHexAction"].Bind([this](void*) { ToggleFindHex(); });
  auto search = [this](bool forward) {
    // With the find bar open, a failed search says so there and the typing goes on.
    const bool inBar = !FindBar1->isHidden();
    const bool found = forward ? FindReplace.Next(*XHexEdit1, !inBar)
                               : FindReplace.Prev(*XHexEdit1, !inBar);
    FindStatus1->setText(found || !inBar ? QString() : QString::fromLatin1(FindNotFoundText));
    XHexEditView->ScrollToCaret();
  };
  a["PrevAction"].Bind([search](void*) { search(false); });
  a["NextAction"].Bind([search](void*) { search(true); });
  auto replace = [this](bool all) {
    // The find bar's replacements ask as the dialog's check box says.
    FindReplace.PromptOnReplace = ReplaceForm().PromptBox->isChecked();
    if (all)
      FindReplace.ReplaceAll(*XHexEdit1);
    else
      FindReplace.Replace(*XHexEdit1);
    XHexEditView->ScrollToCaret();
    RefreshStatusPanel();
  };
  a["ReplaceAction"].Bind([replace](void*) { replace(false); });
  a["ReplaceAllAction"].Bind([replace](void*) { replace(true); });
  a["UndoAction"].Bind([this](void*) { XHexEdit1->Undo(); }, e.CanUndo());
  a["RedoAction"].Bind([this](void*) { XHexEdit1->Redo(); }, e.CanRedo());
  a["CutAction"].Bind([this](void*) { XHexEditView->CutToClipboard(); }, sel);
  a["CopyAction"].Bind([this](void*) { XHexEditView->CopyToClipboard(); }, sel);
  a["PasteAction"].Bind([this](void*) { XHexEditView->PasteFromClipboard(); }, v.CanPaste());
  a["DeleteAction"].Bind([this](void*) { XHexEdit1->DeleteAtCaret(); }, sel);
  a["SelectAllAction"].Bind([this](void*) { XHexEdit1->SelectAll(); });
  a["CopyDumpAction"].Bind([this](void*) { XHexEditView->CopyDumpToClipboard(); }, sel);
  a["PasteHexAction"].Bind([this](void*) { XHexEditView->PasteHexFromClipboard(); }, v.CanPaste());
  a["Fill00hAction"].Bind([this](void*) { XHexEdit1->FillSelection(0x00); }, sel);
  a["FillFFhAction"].Bind([this](void*) { XHexEdit1->FillSelection(0xFF); }, sel);
  a["FillRandomAction"].Bind([this](void*) { XHexEdit1->FillRandom(); });
  a["FillCounterAction"].Bind([this](void*) { XHexEdit1->FillCounter(); });
  a["FillCurrentAction"].Bind([this](void*) { FillCurrentValue(); }, sel);
  a["SwapBytesAction"].Bind([this](void*) { XHexEdit1->SwapBytes(); }, sel);
  a["MonitorBarAction"].Bind([this](void*) { ToggleBar("MonitorBarAction", MonitorBar1); });
  a["FindBarAction"].Bind([this](void*) { ToggleBar("FindBarAction", FindBar1); });
  a["MarkModifiedAction"].Bind([this](void*) { MarkModified(); }, sel);
  a["UnmarkModifiedAction"].Bind([this](void*) { UnmarkModified(); }, ModifiedList.Count() > 0);
  a["PrintAction"].Bind([this](void*) { XHexEditView->PrintWithDialog(); });
  a["SaveAction"].Bind([this](void*) { Save(); });
  a["SaveAsAction"].Bind([this](void*) { SaveAs(); });
  a["NumPerLineAction"].Bind([this](void*) { XHexEditView->CycleBytesPerLine(); });
  a["WordViewAction"].Checked = WordViewOn && WordViewAvailable();
  a["WordViewAction"].Bind([this](void*) { SetWordView(!WordViewOn); }, WordViewAvailable());
  a["ReplaceFormAction"].Bind([this](void*) {
    const int count = ReplaceForm().Run(*XHexEdit1, FindReplace);
    if (count >= 0)
      MainForm.AddMessage(count == 1 ? std::string("1 replacement made")
                                     : std::to_string(count) + " replacements made");
    XHexEditView->ScrollToCaret();
    RefreshStatusPanel();
  });
  a["CloseAction"].SetEnabled(true);
  a["CompareBinFilesAction"].SetEnabled(true);
  UpdateFindActions();
}

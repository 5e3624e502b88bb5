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

// ---------------------------------------------------------------- status panel

void THepPage::ApplyMasks() {
  const QString offsetMask =
      Q(TStatusPanel::QtInputMask(TStatusPanel::OffsetMask(XHexEditView->OffsetMode())));
  const QString dataMask = Q(
      TStatusPanel::QtInputMask(TStatusPanel::DataMask(XHexEdit1 ? XHexEdit1->HexMode() : hmHex)));
  // Setting a mask clears the edit: only a change of notation does it.
  if (OffsetEdit1->inputMask() != offsetMask) OffsetEdit1->setInputMask(offsetMask);
  if (DataEdit1->inputMask() != dataMask) DataEdit1->setInputMask(dataMask);
}

void THepPage::RefreshStatusPanel() {
  if (!XHexEdit1) return;
  ApplyMasks();
  LengthBtn->setText(QString::fromLatin1(TStatusPanel::MonitorLengthCaptionNow()));
  OrderBtn->setText(QString::fromLatin1(TStatusPanel::MonitorOrderCaptionNow()));
  const TStatusPanel::TTexts t = TStatusPanel::Texts(*XHexEdit1, XHexEditView->OffsetMode());
  OffsetEdit1->setText(Q(t.Offset));
  DataEdit1->setText(Q(t.Data));
  // An emptied buffer says so rather than keeping the last size.
  SizeEdit1->setText(t.HasData ? Q(t.Size) : Q(TStatusPanel::SizeText(0, TStatusPanel::SizeMode)));
  MonitorEdit1->setText(Q(t.Monitor));
  MonitorLegend1->setText(QString::fromLatin1(MonitorLegend(TStatusPanel::MonitorLength)));
  UpdateTitle();
}

void THepPage::UpdateTitle() {
  if (!XHexEdit1 || !IsActive()) return;
  if (XHexEdit1->ReadOnly)
    MainForm.setWindowTitle(Q(BaseWindowTitle() + XHexEdit1->FileName() + " - Read Only"));
  else
    MainForm.SetDocumentTitle(XHexEdit1->FileName(), XHexEdit1->Modified());
}

void THepPage::Beep() {
  if (OnBeep) OnBeep();
}

bool THepPage::GoToOffset(const QString& text) {
  if (!TStatusPanel::GoTo(*XHexEdit1, text.toStdString(), XHexEditView->OffsetMode())) {
    Beep();
    return false;
  }
  XHexEditView->ScrollToCaret();
  OffsetEdit1->selectAll();
  return true;
}

bool THepPage::EnterCurrentData(const QString& text) {
  if (!TStatusPanel::EnterData(*XHexEdit1, text.toStdString())) {
    Beep();
    return false;
  }
  XHexEditView->ScrollToCaret();
  DataEdit1->selectAll();
  return true;
}

void THepPage::OffsetBtnClick() {
  XHexEditView->CycleOffsetMode();
  RefreshStatusPanel();
}

void THepPage::DataBtnClick() {
  XHexEditView->CycleHexMode();
  RefreshStatusPanel();
}

void THepPage::SizeBtnClick() {
  TStatusPanel::CycleSizeMode();
  RefreshStatusPanel();
}

void THepPage::MonitorLengthClick() {
  TStatusPanel::CycleMonitorLength();
  RefreshStatusPanel();
}

void THepPage::MonitorOrderClick() {
  TStatusPanel::ToggleMonitorOrder();
  RefreshStatusPanel();
}

void THepPage::CrcBtnClick() {
  uint32_t crc = Crc32Start;
  UpdateCrc32(XHexEdit1->Data(), static_cast<size_t>(XHexEdit1->DataSize()), crc);
  CrcEdit1->setText(Q(Crc32Text(crc)));
}

void THepPage::InsertBtnClick() {
  XHexEdit1->ToggleInsertMode();
}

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
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionComboBox>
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

// ---------------------------------------------------------------- device side

void THepPage::SetDeviceInfo(const std::string& text, const std::string& hint) {
  TDevicePage::SetDeviceInfo(text, hint);
  // The connection panel takes the part's supply; group and back entries are
  // no part and leave it as it is.
  if (Device && !(Device->e2Opr == TE2Opr{}) && !Device->e2Opr.Contains(oDeviceGroup))
    ConnectionPanel.FollowDevice(Device->Name, Device->Descr);
  DeviceInfoText1->setText(Q(text));
  DeviceInfoText1->setToolTip(Q(hint));
  LastProgrammerPage = this;
  if (Device && OnDeviceAttached) OnDeviceAttached(*this, *Device);
  // Attaching may come from a panel (the group list): the widgets follow once
  // it has finished.
  if (!SyncQueued) {
    SyncQueued = true;
    QPointer<THepPage> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
          if (!self) return;
          self->SyncQueued = false;
          self->AfterAttach();
        },
        Qt::QueuedConnection);
  }
}

void THepPage::BringToFront(const std::string& frame) {
  TDevicePage::BringToFront(frame);
  const QString name = Q(frame);
  if (frame == "group" || name == GroupView->objectName()) {
    GroupView->Refresh();
    FrameStack->setCurrentWidget(GroupView);
  } else if (TPanelView* view = PanelView(frame)) {
    view->Refresh();
    FrameStack->setCurrentWidget(view);
  } else if (frame == ConnectionPanel.Kind || frame == ConnectionPanel.Name) {
    ConnectionView->Refresh();
  } else {
    NotBuilt->setText(QStringLiteral("The %1 panel is not built yet.").arg(name));
    FrameStack->setCurrentWidget(NotBuilt);
  }
  SyncDeviceBox();
}

void THepPage::SyncDeviceBox() {
  const QSignalBlocker block(DeviceSelectBox1);
  const std::vector<std::string> texts = DeviceSelectBox.Texts();
  bool same = DeviceSelectBox1->count() == static_cast<int>(texts.size());
  for (int i = 0; same && i < DeviceSelectBox1->count(); ++i)
    same = DeviceSelectBox1->itemText(i).toStdString() == texts[static_cast<std::size_t>(i)];
  if (!same) {
    DeviceSelectBox1->clear();
    for (const std::string& text : texts)
      DeviceSelectBox1->addItem(Q(text));
  }
  DeviceSelectBox1->setCurrentIndex(DeviceSelectBox.ItemIndex);
  FitRightPanel();
}

int THepPage::RightPanelWidthWanted() const {
  const QStyle* style = RightPanel->style();
  // The longest group or device name of the list, with the list's frame,
  // item margins and scroll bar.
  const QListWidget* list = GroupView->List();
  const QFontMetrics listFont(list->font());
  int text = 0;
  for (const std::string& name : GroupList.Texts())
    text = std::max(text, listFont.horizontalAdvance(Q(name)));
  const int listWidth = text + 2 * list->frameWidth() +
                        2 * style->pixelMetric(QStyle::PM_FocusFrameHMargin) + 8 +
                        style->pixelMetric(QStyle::PM_ScrollBarExtent);
  // The device box shows the chosen name beside its All button.
  const QFontMetrics boxFont(DeviceSelectBox1->font());
  int chosen = 0;
  for (const std::string& name : DeviceSelectBox.Texts())
    chosen = std::max(chosen, boxFont.horizontalAdvance(Q(name)));
  QStyleOptionComboBox option;
  option.initFrom(DeviceSelectBox1);
  const int boxWidth = style
                           ->sizeFromContents(QStyle::CT_ComboBox, &option,
                                              QSize(chosen, boxFont.height()), DeviceSelectBox1)
                           .width() +
                       AllDevicesBtn->sizeHint().width() + 6;
  // The tab's frame and the tab page's margins around them.
  const int chrome = 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth) + 8 + 4;
  return std::max(listWidth, boxWidth) + chrome;
}

void THepPage::FitRightPanel() {
  // The hex view keeps three fifths of the page: at 1024 pixels its 16 bytes
  // a row still fit beside the panel.
  const int cap = std::max(200, (width() > 0 ? width() : MainForm.width()) * 2 / 5);
  RightPanel->setMinimumWidth(std::min(RightPanelWidthWanted(), cap));
}

void THepPage::RefreshFrames() {
  GroupView->Refresh();
  for (auto& [kind, view] : PanelViews)
    view->Refresh();
  ConnectionView->Refresh();
}

void THepPage::AfterAttach() {
  SyncDeviceBox();
  // A family whose panel is not written yet must not leave another device's
  // panel (and its buttons) in front.
  // A device whose family brings no memory panel must not leave another
  // device's panel (and its buttons) in front.
  if (Device && !Device->e2Opr.Contains(oDeviceGroup) && !PanelView(FrontFrame) &&
      FrameStack->currentWidget() != GroupView) {
    NotBuilt->setText(QStringLiteral("%1 has no memory panel.").arg(Q(Device->Name)));
    FrameStack->setCurrentWidget(NotBuilt);
  }
  RefreshFrames();
  SyncWordView();
  UpdateSelectionActions();
  RefreshStatusPanel();
  UpdateTitle();
}

void THepPage::SelectDeviceItem(int index) {
  if (index < 0 || index >= DeviceSelectBox.Count()) return;
  DeviceSelectBox.ItemIndex = index;
  DeviceSelectBoxChange();
  AfterAttach();
}

void THepPage::AllDevicesClick() {
  SelectDeviceByName("exit");
  SelectDeviceByName("gdevall");
  XHexEdit1->SetLastIndex(XHexEdit1->Capacity() - 1);
  XHexEdit1->RefreshView();
  AfterAttach();
}

void THepPage::ProgramModifiedOnlyClick(bool checked) {
  // The marks stay: they were collected whatever the box said.
  ProgramModifiedOnly = checked;
  TPanel* panel = FrontPanel();
  if (TPanelCheck* check = panel ? panel->FindCheck(ProgramModifiedOnlyCaption) : nullptr)
    check->Checked = checked;
  UpdateSelectionActions();
  XHexEditView->RefreshView();
}

// ---------------------------------------------------------------- script operations

bool THepPage::HasDeviceFrame() const {
  const TPanelView* view = PanelView(FrontFrame);
  return view && FrameStack->currentWidget() == view;
}

QWidget* THepPage::GetActiveFrame() const {
  return FrameStack->currentWidget();
}

bool THepPage::PressFrameButton(const std::string& caption) {
  if (!HasDeviceFrame()) return false;
  // As a click: a hidden or disabled button does nothing, and the call still
  // succeeds; the page shows the outcome.
  QPointer<THepPage> self(this);
  PressButton(caption);
  if (!self) return true;
  if (TPanelView* view = PanelView(FrontFrame)) view->Refresh();
  RefreshStatusPanel();
  UpdateTitle();
  return true;
}

bool THepPage::PressReadButton() {
  return PressFrameButton("Read");
}
bool THepPage::PressProgramButton() {
  return PressFrameButton("Program");
}
bool THepPage::PressVerifyButton() {
  return PressFrameButton("Verify");
}

bool THepPage::SetProgramModifiedOnlyCheck(bool checked) {
  if (!HasDeviceFrame()) return false;
  TPanelCheck* check = FrontPanel()->FindCheck(ProgramModifiedOnlyCaption);
  if (!check || !check->Enabled || !check->Visible) return true;
  if (check->Checked != checked) {
    ProgramModifiedOnlyClick(checked);
    if (check->OnClick) check->OnClick();
    if (TPanelView* view = PanelView(FrontFrame)) view->Refresh();
  }
  return true;
}

bool THepPage::SetAddressRange(int start, int end) {
  if (!HasDeviceFrame()) return false;
  TRangeFields* range = FrontPanel()->Range();
  return range && range->SetRange(start, end);
}

TPanelButton* THepPage::FindFrameButton(const std::string& caption) {
  if (!HasDeviceFrame()) return nullptr;
  return FrontPanel()->FindButton(caption);
}

#include "tools/ui/scopepage.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QVBoxLayout>

#include "shell/actionbinder.h"
#include "shell/appservices.h"
#include "shell/ui/mainwin.h"
#include "tools/scopeexport.h"
#include "tools/scopeunits.h"
#include "tools/stripraster.h"
#include "tools/ui/placecursordlg.h"
#include "tools/ui/scopechannels.h"
#include "tools/ui/scopedisplay.h"
#include "tools/ui/scopeheader.h"

namespace {

QComboBox* Box(QWidget* parent, const char* const* items, int count, int selected) {
  auto* box = new QComboBox(parent);
  for (int i = 0; i < count; ++i)
    box->addItem(QString::fromLatin1(items[i]));
  box->setCurrentIndex(selected);
  return box;
}

const char* const ModeItems[] = {"None", "Single", "Auto"};
const char* const EdgeItems[] = {"Rising", "Falling"};

} // namespace

TScopePage::TScopePage(TMainForm& mainForm, QWidget* parent)
    : TBasePage(mainForm, TPageKind::Scope, parent) {
  auto* bar = new QHBoxLayout;
  GoButton = new QPushButton(QStringLiteral("Go"), this);
  StopButton = new QPushButton(QStringLiteral("Stop"), this);
  GoButton->setCheckable(true);
  StopButton->setCheckable(true);
  StopButton->setChecked(true);
  RateBox = Box(this, ScopeRateItems, 6, 0);
  const TScopeSettings& s = ScopeSettings();
  ModeBox = Box(this, ModeItems, 3, static_cast<int>(s.Mode));
  EdgeBox = Box(this, EdgeItems, 2, static_cast<int>(s.Edge));
  ThresholdEdit = new QLineEdit(QStringLiteral("1V"), this);
  ThresholdEdit->setMaximumWidth(60);
  RangeBox = Box(this, ScopeRangeItems, 9, 6);
  MultiplierBox = Box(this, ScopeMultiplierItems, 7, 0);
  bar->addWidget(GoButton);
  bar->addWidget(StopButton);
  bar->addWidget(new QLabel(QStringLiteral("Period"), this));
  bar->addWidget(RateBox);
  bar->addWidget(new QLabel(QStringLiteral(" Trigger "), this));
  bar->addWidget(ModeBox);
  bar->addWidget(EdgeBox);
  bar->addWidget(ThresholdEdit);
  bar->addWidget(new QLabel(QStringLiteral("Voltage"), this));
  bar->addWidget(RangeBox);
  bar->addWidget(MultiplierBox);
  bar->addStretch();

  List.Add();
  Header = new TScopeHeader(View, Cursors, this);
  Channels = new TScopeChannels(List, this);
  Display = new TScopeDisplay(View, List, Cursors, this);
  Display->setObjectName("ScopeDisplay");
  Display->setMinimumSize(200, 100);
  ScrollBar = new QScrollBar(Qt::Horizontal, this);
  auto* status = new QStatusBar(this);
  for (auto*& panel : StatusPanels) {
    panel = new QLabel(this);
    panel->setMinimumWidth(100);
    status->addWidget(panel);
  }

  auto* area = new QHBoxLayout;
  area->setSpacing(0);
  area->addWidget(Channels);
  area->addWidget(Display, 1);
  auto* scrollRow = new QHBoxLayout;
  scrollRow->addSpacing(TScopeHeader::NameWidth + TScopeHeader::ValueWidth);
  scrollRow->addWidget(ScrollBar, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addLayout(bar);
  layout->addWidget(Header);
  layout->addLayout(area, 1);
  layout->addLayout(scrollRow);
  layout->addWidget(status);

  RepeatTimer.setInterval(40);
  connect(&RepeatTimer, &QTimer::timeout, this, [this] {
    Acq.Tick();
    Redraw();
  });
  connect(GoButton, &QPushButton::clicked, this, [this] { Go(); });
  connect(StopButton, &QPushButton::clicked, this, [this] { Stop(); });
  connect(RateBox, &QComboBox::currentTextChanged, this, [this](const QString& text) {
    if (!Updating) Acq.SetRate(text.toStdString());
  });
  connect(ModeBox, &QComboBox::currentIndexChanged, this,
          [](int i) { ScopeSettings().Mode = static_cast<TTriggerMode>(i); });
  connect(EdgeBox, &QComboBox::currentIndexChanged, this,
          [](int i) { ScopeSettings().Edge = static_cast<TTriggerEdge>(i); });
  connect(ThresholdEdit, &QLineEdit::editingFinished, this,
          [this] { TScopeAcquisition::SetThreshold(ThresholdEdit->text().toStdString()); });
  connect(RangeBox, &QComboBox::currentIndexChanged, this, [this] { RangeChanged(true); });
  connect(MultiplierBox, &QComboBox::currentIndexChanged, this, [this] { RangeChanged(false); });
  connect(ScrollBar, &QScrollBar::actionTriggered, this, [this](int action) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
      View.StepRight();
      break;
    case QAbstractSlider::SliderSingleStepSub:
      View.StepLeft();
      break;
    case QAbstractSlider::SliderPageStepAdd:
      View.PageRight();
      break;
    case QAbstractSlider::SliderPageStepSub:
      View.PageLeft();
      break;
    case QAbstractSlider::SliderMove:
      View.ScrollTo(ScrollBar->sliderPosition());
      break;
    default:
      return;
    }
    Display->ViewChanged();
  });
  Display->OnViewChanged = [this] { Redraw(); };
  // A measurement goes to the page's status bar, the full box as its tip: a modal box
  // would hide the trace being measured.
  Display->ShowMeasure = [this](const QString& box) {
    StatusPanels[3]->setText(QString::fromStdString(View.LastMeasureSummary));
    StatusPanels[3]->setToolTip(QString(box).replace(QLatin1Char('\r'), QLatin1Char('\n')).trimmed());
  };
  Display->OnStatus = [this](const QString& x, const QString& y) {
    StatusPanels[1]->setText(x);
    StatusPanels[2]->setText(y);
  };
  Channels->OnChanged = [this] { Display->update(); };

  Display->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Display, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    QMenu menu(this);
    menu.addAction(QStringLiteral("Place Cursor"), this, [this] { PlaceCursor(); });
    menu.addAction(QStringLiteral("Move Cursor"), this, [this] { MoveCursor(); });
    menu.addAction(QStringLiteral("Delete Cursor"), this, [this] { DeleteCursor(); });
    menu.addSeparator();
    menu.addAction(QStringLiteral("Zoom In"), this, [this] { ZoomIn(); });
    menu.addAction(QStringLiteral("Zoom Out"), this, [this] { ZoomOut(); });
    menu.addAction(QStringLiteral("Fit In Window"), this, [this] { FitInWindow(); });
    View.MouseX = pos.x();
    View.MouseY = pos.y();
    menu.exec(Display->mapToGlobal(pos));
  });
  Redraw();
}

TScopePage::~TScopePage() {
  RepeatTimer.stop();
}

void TScopePage::LayoutStrips() {
  // The first strip fills the area; the others keep their heights.
  if (List.Count() > 0) List[0].Height = std::max(Display->height(), 20);
  List.Restack();
  List.SetWidth(Display->width());
}

void TScopePage::resizeEvent(QResizeEvent* event) {
  TBasePage::resizeEvent(event);
  LayoutStrips();
  Redraw();
}

void TScopePage::hideEvent(QHideEvent* event) {
  // A page that is no longer shown stops acquiring.
  if (Acq.Running()) Stop();
  TBasePage::hideEvent(event);
}

void TScopePage::Redraw() {
  const TScrollState s = View.Scroll();
  ScrollBar->setEnabled(s.Enabled);
  if (s.Enabled) {
    ScrollBar->blockSignals(true);
    ScrollBar->setRange(0, s.Max - s.PageSize);
    ScrollBar->setPageStep(s.PageSize);
    ScrollBar->setValue(s.Position);
    ScrollBar->blockSignals(false);
  }
  Header->update();
  Channels->update();
  Display->update();
}

void TScopePage::RangeChanged(bool fromRangeBox) {
  if (!Acq.SetRange(RangeBox->currentText().toStdString(), MultiplierBox->currentIndex())) {
    if (fromRangeBox) RangeBox->setFocus();
    return;
  }
  Channels->update();
  Display->update();
}

void TScopePage::Go() {
  GoButton->setChecked(true);
  StopButton->setChecked(false);
  Acq.RateText = RateBox->currentText().toStdString();
  if (Acq.Go())
    RepeatTimer.start();
  else {
    GoButton->setChecked(false);
    StopButton->setChecked(true);
  }
  Redraw();
}

void TScopePage::Stop() {
  RepeatTimer.stop();
  Acq.Stop();
  GoButton->setChecked(false);
  StopButton->setChecked(true);
}

void TScopePage::AddChannel() {
  TWaveForm& w = List.Add();
  w.Height = 400;
  List.Restack();
  Redraw();
}

void TScopePage::DeleteChannel() {
  if (List.Delete(Channels->Selected)) {
    Channels->Selected = std::max(0, std::min(Channels->Selected, List.Count() - 1));
    LayoutStrips();
    Redraw();
  }
}

void TScopePage::PlaceCursor() {
  TPlaceCursorDialog dialog(View, QString::fromStdString(FormatTime(View.TimeAt(View.MouseX))),
                            QString::fromStdString(Cursors.NextName()), this);
  if (dialog.exec() == QDialog::Accepted) Redraw();
}

void TScopePage::MoveCursor() {
  if (View.MoveCursor()) Redraw();
}

void TScopePage::DeleteCursor() {
  if (View.DeleteCursor()) Redraw();
}

void TScopePage::ZoomIn() {
  View.ZoomIn();
  Redraw();
}

void TScopePage::ZoomOut() {
  View.ZoomOut();
  Redraw();
}

void TScopePage::FitInWindow() {
  View.Fit();
  Redraw();
}

bool TScopePage::ExportCsv(const std::string& path) {
  std::string error;
  if (List.Count() == 0 || !WriteFileSafely(path, ScopeCsv(List[0]), error)) {
    Services().ShowWarning("Error", error.empty() ? "No channel to save" : error);
    return false;
  }
  return true;
}

bool TScopePage::ExportPng(const std::string& path) {
  const QImage image = Display->grab().toImage();
  if (image.isNull() || !image.save(QString::fromStdString(path), "PNG")) {
    Services().ShowWarning("Error", "Cannot write " + path);
    return false;
  }
  return true;
}

TBasePage* TScopePage::Activate() {
  TBasePage::Activate();
  Display->setFocus();
  return this;
}

bool TScopePage::OpenFile(const std::string& path) {
  if (!path.empty()) return false; // a scope page opens no file
  // Its own name: the programmer pages' "Untited" counter says nothing about a capture.
  static int scopePages = 0;
  Path = "Oscilloscope" + std::to_string(++scopePages);
  SetCaption(QString::fromStdString(Path));
  return true;
}

bool TScopePage::SaveFile(const std::string& path) {
  const std::string target = path.empty() ? Path : path;
  const bool png = target.size() > 4 && (target.substr(target.size() - 4) == ".png" ||
                                         target.substr(target.size() - 4) == ".PNG");
  return png ? ExportPng(target) : ExportCsv(target);
}

void TScopePage::ConnectActions() {
  auto& a = Actions();
  a["ZoomInAction"].Bind([this](void*) { ZoomIn(); });
  a["ZoomOutAction"].Bind([this](void*) { ZoomOut(); });
  a["FitInWindowAction"].Bind([this](void*) { FitInWindow(); });
  a["ActualViewAction"].Bind([this](void*) { FitInWindow(); });
  a["ScopeAddChannelAction"].Bind([this](void*) { AddChannel(); });
  a["ScopeDeleteChannelAction"].Bind([this](void*) { DeleteChannel(); });
  a["ScopePlaceCursorAction"].Bind([this](void*) { PlaceCursor(); });
  a["ScopeMoveCursorAction"].Bind([this](void*) { MoveCursor(); });
  a["ScopeDeleteCursorAction"].Bind([this](void*) { DeleteCursor(); });
  a["SaveAsAction"].Bind([this](void*) {
    SaveAsDialog(Path, "CSV Files (*.csv)|*.csv|PNG Images (*.png)|*.png", "csv");
  });
  a["CloseAction"].SetEnabled(true);
  struct TModeAction {
    const char* Name;
    TScopeMode Mode;
  };
  static const TModeAction modes[] = {{"ScopeZoomWinModeAction", TScopeMode::Zoom},
                                      {"ScopeMeasureModeAction", TScopeMode::Measure},
                                      {"ScopeSelectModeAction", TScopeMode::Select}};
  for (const auto& m : modes) {
    a[m.Name].Bind([&a, mode = m.Mode](void*) {
      ScopeMode() = mode;
      for (const auto& other : modes)
        a[other.Name].SetChecked(other.Mode == mode);
    });
    a[m.Name].SetChecked(ScopeMode() == m.Mode);
  }
  // The page's own menu shows while the page is active; the main window
  // hides it again when the next page takes the actions.
  if (QMenu* menu = MainForm.FindMenu(QStringLiteral("&Oscilloscope")))
    menu->menuAction()->setVisible(true);
}

void TScopePage::DisconnectActions() {
  TBasePage::DisconnectActions();
}

bool TScopePage::CloseQuery() {
  Stop();
  return true;
}

std::string TScopePage::GetFileName() {
  return Path;
}

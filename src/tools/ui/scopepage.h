#pragma once

#include <QTimer>
#include <memory>

#include "shell/ui/bpage.h"
#include "tools/cursorlist.h"
#include "tools/scopeacq.h"
#include "tools/scopeview.h"
#include "tools/waveformlist.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class TScopeChannels;
class TScopeDisplay;
class TScopeHeader;

// The oscilloscope page: acquisition controls, time ruler, channel column,
// drawing area, scroll bar and status bar.
class TScopePage : public TBasePage {
  Q_OBJECT
public:
  explicit TScopePage(TMainForm& mainForm, QWidget* parent = nullptr);
  ~TScopePage() override;

  TBasePage* Activate() override;
  bool OpenFile(const std::string& path) override;
  bool SaveFile(const std::string& path) override;
  bool SavesReopenableFiles() const override { return false; }
  void ConnectActions() override;
  void DisconnectActions() override;
  bool CloseQuery() override;
  std::string GetFileName() override;

  // Commands of the page.
  void Go();
  void Stop();
  void AddChannel();
  void DeleteChannel();
  void PlaceCursor(); // the dialog
  void MoveCursor();
  void DeleteCursor();
  void ZoomIn();
  void ZoomOut();
  void FitInWindow();
  // Channel 0 as "Time (s),Voltage (V)" lines, or the strip as PNG; false with
  // a warning when the file cannot be written.
  bool ExportCsv(const std::string& path);
  bool ExportPng(const std::string& path);

  TWaveFormList List;
  TCursorList Cursors;
  TScopeView View{List, Cursors};
  TScopeAcquisition Acq{List};

  QPushButton* GoButton;
  QPushButton* StopButton;
  QComboBox* RateBox;
  QComboBox* ModeBox;
  QComboBox* EdgeBox;
  QLineEdit* ThresholdEdit;
  QComboBox* RangeBox;
  QComboBox* MultiplierBox;
  TScopeHeader* Header;
  TScopeChannels* Channels;
  TScopeDisplay* Display;
  QScrollBar* ScrollBar;
  QLabel* StatusPanels[4];
  QTimer RepeatTimer;

protected:
  void resizeEvent(QResizeEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  void Redraw();
  void RangeChanged(bool fromRangeBox);
  void LayoutStrips();
  std::string Path;
  bool Updating = false;
};

#pragma once

#include <cstdint>
#include <string>

#include "tools/cursorlist.h"
#include "tools/waveformlist.h"

enum class TScopeMode : std::uint8_t { Zoom = 0, Measure = 1, Select = 2 };
// One interaction mode for the whole program; starts in Select.
TScopeMode& ScopeMode();

enum class THitKind : std::uint8_t {
  None,
  LeftEdge,
  RightEdge,
  TopEdge,
  BottomEdge,
  Cursor,
  Strip
};
struct THit {
  THitKind Kind = THitKind::None;
  int Index = -1; // the cursor or channel
};

enum class TDragState : std::uint8_t { Idle, RubberBand, EdgeScroll, CursorDrag };

// The scroll bar as the view sets it.
struct TScrollState {
  bool Enabled = false;
  int Max = 0;
  int PageSize = 0;
  int Position = 0;
};

// The view of a scope page: which time span the drawing area shows, the
// pixel/time mapping, hit tests, drags (rubber band, cursor) and the view
// commands. The widget feeds it mouse positions and sizes and draws what it says.
class TScopeView {
public:
  // Times beyond this (100 s) would overflow the pixel and scroll arithmetic
  // after some tens of zoom or page steps: zooming out and paging stop there.
  static constexpr std::int64_t MaxTime = 100000000000000;
  static constexpr int ScrollMax = 10000;

  TScopeView(TWaveFormList& channels, TCursorList& cursors)
      : Channels(channels), Cursors(cursors) {}

  std::int64_t Start = 0;
  std::int64_t Span = 1000000000; // 1 ms
  double ZoomFactor = 1.5;
  int MouseX = 0, MouseY = 0;
  int Width = 100; // drawing area, pixels
  int Height = 100;
  TDragState DragState = TDragState::Idle;

  std::int64_t TimeAt(int x) const;
  int PixelOf(std::int64_t t) const;

  void ZoomIn();
  void ZoomOut();
  void Fit(); // Fit In Window and Actual View
  void StepLeft();
  void StepRight();
  void PageLeft();
  void PageRight();
  void Centre();

  THit HitTest(int x, int y) const;

  // Left button down / move / up over the drawing area. Up returns the text of
  // the Measure box (empty when there is none to show).
  void MouseDown(int x, int y);
  void MouseMove(int x, int y);
  std::string MouseUp(int x, int y);
  // Rubber band corners while one is open.
  int BandX0 = 0, BandY0 = 0, BandX1 = 0, BandY1 = 0;
  int DragCursor = -1;
  // The edge being scrolled while the button is down (an edge timer tick calls EdgeTick).
  THitKind EdgeKind = THitKind::None;
  // Steps the view by the edge scrolled; returns the channel-row delta for
  // the top and bottom edges (-1 / +1), else 0.
  int EdgeTick();

  // "Move Cursor": the cursor hit last goes to the mouse position.
  bool MoveCursor();
  // "Delete Cursor": the cursor hit last is removed.
  bool DeleteCursor();
  // "Place Cursor" dialog's OK: false (nothing added) when the time text does not parse.
  bool PlaceCursor(const std::string& name, const std::string& timeText, std::uint32_t color,
                   std::uint32_t textColor);

  // Volts at row y of the drawing area on the channel under it; false when none.
  bool VoltageAt(int y, std::int64_t& microvolts) const;
  // Status-bar texts for the mouse position: "X: ..." and "Y: ..." (empty off a strip).
  std::string StatusX() const;
  std::string StatusY() const;
  // The six-line Measure box for a band from (x0, y0) to (x1, y1).
  std::string MeasureText(int x0, int y0, int x1, int y1) const;
  // The same band in one line for the page: "ΔT = 300.0 µs  1/ΔT = 3.333 kHz  ΔV = 1.250 V".
  std::string MeasureSummary(int x0, int y0, int x1, int y1) const;
  // What the last Measure band gave in one line (empty before one).
  std::string LastMeasureSummary;

  TScrollState Scroll() const;
  void ScrollTo(int position);

private:
  void ClampStart();
  TWaveFormList& Channels;
  TCursorList& Cursors;
};

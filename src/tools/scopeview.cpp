#include "tools/scopeview.h"

#include <algorithm>
#include <cstdlib>

#include "tools/scopeunits.h"

TScopeMode& ScopeMode() {
  static TScopeMode mode = TScopeMode::Select;
  return mode;
}

void TScopeView::ClampStart() {
  Start = std::clamp<std::int64_t>(Start, 0, MaxTime);
  Span = std::clamp<std::int64_t>(Span, 1, MaxTime);
}

std::int64_t TScopeView::TimeAt(int x) const {
  if (Width <= 0) return Start;
  return RoundEven(x / (static_cast<double>(Width) / static_cast<double>(Span)) +
                   static_cast<double>(Start));
}

int TScopeView::PixelOf(std::int64_t t) const {
  if (t < Start) return 0;
  if (t >= Start + Span) return Width;
  return static_cast<int>(static_cast<std::int64_t>(t - Start) * Width / Span);
}

void TScopeView::ZoomIn() {
  const std::int64_t t = TimeAt(MouseX);
  Start += RoundEven(static_cast<double>(t - Start) * (1 - 1 / ZoomFactor));
  Span = std::max<std::int64_t>(RoundEven(static_cast<double>(Span) / ZoomFactor), 1);
  ClampStart();
}

void TScopeView::ZoomOut() {
  const std::int64_t t = TimeAt(MouseX);
  Start -= RoundEven(static_cast<double>(t - Start) * (ZoomFactor - 1));
  Span = RoundEven(static_cast<double>(std::min(Span, MaxTime)) * ZoomFactor);
  ClampStart();
}

void TScopeView::Fit() {
  Start = 0;
  Span = std::max<std::int64_t>(Channels.LongestDuration(), 1);
  ClampStart();
}

void TScopeView::StepLeft() {
  Start -= std::max<std::int64_t>(Span / 16, 1);
  ClampStart();
}

void TScopeView::StepRight() {
  Start += std::max<std::int64_t>(Span / 16, 1);
  ClampStart();
  if (Start + Span > Channels.LongestDuration()) Channels.SetLongestDuration(Start + Span);
}

void TScopeView::PageLeft() {
  Start -= Span;
  ClampStart();
}

void TScopeView::PageRight() {
  Start += Span;
  ClampStart();
}

void TScopeView::Centre() {
  Start = TimeAt(MouseX) - Span / 2;
  ClampStart();
}

THit TScopeView::HitTest(int x, int y) const {
  if (x >= Width - 3) return {THitKind::RightEdge, -1};
  if (x <= 3) return {THitKind::LeftEdge, -1};
  if (y >= Height - 3) return {THitKind::BottomEdge, -1};
  if (y <= 3) return {THitKind::TopEdge, -1};
  for (int i = Cursors.Count() - 1; i >= 0; --i) {
    const TCursor& c = Cursors[i];
    if (!c.Visible || c.Time < Start || c.Time > Start + Span) continue;
    if (std::abs(PixelOf(c.Time) - x) <= 3) return {THitKind::Cursor, i};
  }
  const int ch = Channels.ChannelAt(y);
  if (ch >= 0) return {THitKind::Strip, ch};
  return {};
}

void TScopeView::MouseDown(int x, int y) {
  MouseX = x;
  MouseY = y;
  const THit hit = HitTest(x, y);
  switch (hit.Kind) {
  case THitKind::LeftEdge:
  case THitKind::RightEdge:
  case THitKind::TopEdge:
  case THitKind::BottomEdge:
    DragState = TDragState::EdgeScroll;
    EdgeKind = hit.Kind;
    break;
  case THitKind::Strip:
    DragState = TDragState::RubberBand;
    BandX0 = BandX1 = x;
    BandY0 = BandY1 = y;
    break;
  case THitKind::Cursor:
    DragState = TDragState::CursorDrag;
    DragCursor = hit.Index;
    Cursors.LastHit = hit.Index;
    break;
  case THitKind::None:
    break;
  }
}

void TScopeView::MouseMove(int x, int y) {
  MouseX = x;
  MouseY = y;
  if (DragState == TDragState::RubberBand) {
    BandX1 = std::clamp(x, 0, Width);
    BandY1 = y;
    const THit hit = HitTest(x, y);
    const bool edge = hit.Kind == THitKind::LeftEdge || hit.Kind == THitKind::RightEdge ||
                      hit.Kind == THitKind::TopEdge || hit.Kind == THitKind::BottomEdge;
    EdgeKind = edge ? hit.Kind : THitKind::None;
  } else if (DragState == TDragState::CursorDrag && DragCursor >= 0 &&
             DragCursor < Cursors.Count()) {
    Cursors[DragCursor].Time = TimeAt(x);
  }
}

int TScopeView::EdgeTick() {
  switch (EdgeKind) {
  case THitKind::LeftEdge:
    StepLeft();
    return 0;
  case THitKind::RightEdge:
    StepRight();
    return 0;
  case THitKind::TopEdge:
    return -1;
  case THitKind::BottomEdge:
    return 1;
  default:
    return 0;
  }
}

std::string TScopeView::MouseUp(int x, int y) {
  MouseX = x;
  MouseY = y;
  std::string box;
  if (DragState == TDragState::RubberBand) {
    BandX1 = std::clamp(x, 0, Width);
    BandY1 = y;
    if (BandX0 != BandX1 || BandY0 != BandY1) {
      std::int64_t t1 = TimeAt(BandX0), t2 = TimeAt(BandX1);
      if (t1 > t2) std::swap(t1, t2);
      switch (ScopeMode()) {
      case TScopeMode::Zoom:
        if (t2 > t1) {
          Start = t1;
          Span = t2 - t1;
          ClampStart();
        }
        break;
      case TScopeMode::Measure:
        box = MeasureText(BandX0, BandY0, BandX1, BandY1);
        LastMeasureSummary = MeasureSummary(BandX0, BandY0, BandX1, BandY1);
        break;
      case TScopeMode::Select:
        break;
      }
    }
  } else if (DragState == TDragState::CursorDrag && DragCursor >= 0 &&
             DragCursor < Cursors.Count()) {
    Cursors[DragCursor].Time = TimeAt(x);
  }
  DragState = TDragState::Idle;
  EdgeKind = THitKind::None;
  DragCursor = -1;
  return box;
}

bool TScopeView::MoveCursor() {
  if (Cursors.LastHit < 0 || Cursors.LastHit >= Cursors.Count()) return false;
  Cursors[Cursors.LastHit].Time = TimeAt(MouseX);
  return true;
}

bool TScopeView::DeleteCursor() {
  return Cursors.Delete(Cursors.LastHit);
}

bool TScopeView::PlaceCursor(const std::string& name, const std::string& timeText,
                             std::uint32_t color, std::uint32_t textColor) {
  std::int64_t t = 0;
  if (!ParseTime(timeText, t)) return false;
  TCursor c;
  c.Name = name;
  c.Time = t;
  c.Color = color;
  c.TextColor = textColor;
  c.Width = 1;
  c.Visible = true;
  Cursors.LastHit = Cursors.Count();
  Cursors.Add(c);
  return true;
}

bool TScopeView::VoltageAt(int y, std::int64_t& microvolts) const {
  const int ch = Channels.ChannelAt(y);
  if (ch < 0) return false;
  const TWaveForm& w = Channels[ch];
  microvolts = RowToMicrovolts(y - w.Top, w.Height, w.Range, w.Offset);
  return true;
}

std::string TScopeView::StatusX() const {
  if (Channels.ChannelAt(MouseY) < 0) return "";
  return "X: " + FormatTime(TimeAt(MouseX));
}

std::string TScopeView::StatusY() const {
  std::int64_t uv = 0;
  if (!VoltageAt(MouseY, uv)) return "";
  std::int64_t divider = 0;
  std::string unit;
  const std::string v = FormatValue(uv, divider, unit);
  return "Y: " + v + unit;
}

std::string TScopeView::MeasureText(int x0, int y0, int x1, int y1) const {
  std::int64_t t1 = TimeAt(x0), t2 = TimeAt(x1);
  if (t1 > t2) std::swap(t1, t2);
  std::string s = "T1 = " + FormatTime(t1) + "\r";
  s += "T2 = " + FormatTime(t2) + "\r";
  s += "T2-T1 = " + FormatTime(t2 - t1) + "\r";
  // The first voltage that can be read chooses the unit for all three.
  std::int64_t divider = 0;
  std::string unit;
  std::int64_t v1 = 0, v2 = 0;
  const bool has1 = VoltageAt(y0, v1);
  const bool has2 = VoltageAt(y1, v2);
  auto text = [&](bool has, std::int64_t v) -> std::string {
    if (!has) return "N/A";
    const std::string n = FormatValue(v, divider, unit);
    return n + unit;
  };
  s += "V1 = " + text(has1, v1) + "\r";
  s += "V2 = " + text(has2, v2) + "\r";
  s += "V2-V1 = " + text(has1 && has2, std::llabs(v2 - v1)) + "\r";
  return s;
}

std::string TScopeView::MeasureSummary(int x0, int y0, int x1, int y1) const {
  const std::int64_t dt = std::llabs(TimeAt(x1) - TimeAt(x0)); // picoseconds
  std::string s = "\u0394T = " + FormatSI(static_cast<double>(dt) * 1e-12, "s");
  if (dt > 0) s += "  1/\u0394T = " + FormatSI(1e12 / static_cast<double>(dt), "Hz");
  std::int64_t v1 = 0, v2 = 0;
  if (VoltageAt(y0, v1) && VoltageAt(y1, v2))
    s += "  \u0394V = " + FormatSI(static_cast<double>(std::llabs(v2 - v1)) * 1e-6, "V");
  return s;
}

TScrollState TScopeView::Scroll() const {
  TScrollState s;
  const std::int64_t longest = Channels.LongestDuration();
  if (longest <= 0) return s;
  s.Enabled = true;
  s.Max = ScrollMax;
  const std::int64_t page = static_cast<std::int64_t>(ScrollMax) * Span / longest + 1;
  s.PageSize = static_cast<int>(std::min<std::int64_t>(page, ScrollMax));
  const std::int64_t pos = static_cast<std::int64_t>(ScrollMax) * Start / longest;
  s.Position = static_cast<int>(std::min<std::int64_t>(pos, ScrollMax));
  return s;
}

void TScopeView::ScrollTo(int position) {
  const std::int64_t longest = Channels.LongestDuration();
  if (longest <= 0) return;
  Start = static_cast<std::int64_t>(static_cast<std::int64_t>(longest) * position / ScrollMax);
  ClampStart();
}

#include "tools/ui/scopedisplay.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>

#include "tools/stripraster.h"
#include "tools/ui/scopecolors.h"

TScopeDisplay::TScopeDisplay(TScopeView& view, TWaveFormList& list, TCursorList& cursors,
                             QWidget* parent)
    : QWidget(parent), View(view), List(list), Cursors(cursors) {
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  EdgeTimer.setInterval(150);
  connect(&EdgeTimer, &QTimer::timeout, this, [this] {
    const int rows = View.EdgeTick();
    if (rows != 0 && OnScrollRows) OnScrollRows(rows);
    ViewChanged();
  });
}

void TScopeDisplay::ViewChanged() {
  if (OnViewChanged) OnViewChanged();
  update();
}

void TScopeDisplay::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  View.Width = width();
  View.Height = height();
  List.SetWidth(width());
}

void TScopeDisplay::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  for (int i = 0; i < List.Count(); ++i) {
    const TWaveForm& w = List[i];
    const QRect strip(0, w.Top, width(), w.Height);
    p.fillRect(strip, FromColorRef(w.Background));
    p.setPen(QColor(0xC0, 0xC0, 0xC0));
    p.drawLine(0, w.Top + w.Height - 1, width() - 1, w.Top + w.Height - 1);
    const auto points = TracePoints(w, View.Start, View.Span, width());
    if (!points.empty()) {
      QPolygon line(static_cast<int>(points.size()));
      for (std::size_t k = 0; k < points.size(); ++k)
        line.setPoint(static_cast<int>(k), points[k].X, w.Top + points[k].Y);
      p.save();
      p.setClipRect(strip);
      p.setPen(FromColorRef(w.Color));
      p.drawPolyline(line);
      p.restore();
    }
  }
  for (int i = 0; i < Cursors.Count(); ++i) {
    const TCursor& c = Cursors[i];
    if (!c.Visible || c.Time < View.Start || c.Time > View.Start + View.Span) continue;
    const int x = View.PixelOf(c.Time);
    p.setPen(QPen(FromColorRef(c.Color), c.Width));
    p.drawLine(x, 0, x, height());
  }
  if (View.DragState == TDragState::RubberBand) {
    // The band over the strips: a hatched overlay in place of an XOR brush.
    const QRect band =
        QRect(QPoint(View.BandX0, View.BandY0), QPoint(View.BandX1, View.BandY1)).normalized();
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    p.setBrush(QBrush(QColor(0, 0, 0, 60), Qt::BDiagPattern));
    p.drawRect(band);
  }
}

namespace {

// The edge pointers: a filled arrow pointing the way the edge scrolls.
QCursor EdgePointer(int angle) {
  QPixmap pixmap(17, 17);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(8.5, 8.5);
  p.rotate(angle);
  const QPointF arrow[] = {{-7, 0}, {0, -7}, {0, -3}, {7, -3}, {7, 3}, {0, 3}, {0, 7}};
  p.setPen(QPen(Qt::white, 1));
  p.setBrush(Qt::black);
  p.drawPolygon(arrow, 7);
  p.end();
  return QCursor(pixmap);
}

} // namespace

void TScopeDisplay::UpdatePointer(int x, int y) {
  static const QCursor left = EdgePointer(0), up = EdgePointer(90), right = EdgePointer(180),
                       down = EdgePointer(270);
  switch (View.HitTest(x, y).Kind) {
  case THitKind::LeftEdge:
    setCursor(left);
    break;
  case THitKind::RightEdge:
    setCursor(right);
    break;
  case THitKind::TopEdge:
    setCursor(up);
    break;
  case THitKind::BottomEdge:
    setCursor(down);
    break;
  case THitKind::Cursor:
    setCursor(Qt::SplitHCursor);
    break;
  default:
    setCursor(Qt::ArrowCursor);
    break;
  }
}

void TScopeDisplay::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  const QPoint pos = event->position().toPoint();
  View.MouseDown(pos.x(), pos.y());
  if (View.DragState == TDragState::EdgeScroll) {
    const int rows = View.EdgeTick();
    if (rows != 0 && OnScrollRows) OnScrollRows(rows);
    EdgeTimer.start();
    ViewChanged();
  }
  update();
}

void TScopeDisplay::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  View.MouseMove(pos.x(), pos.y());
  if (View.DragState == TDragState::Idle) UpdatePointer(pos.x(), pos.y());
  if (View.DragState == TDragState::RubberBand) {
    // An open band at an edge scrolls the view as the edge does.
    if (View.EdgeKind != THitKind::None && !EdgeTimer.isActive())
      EdgeTimer.start();
    else if (View.EdgeKind == THitKind::None)
      EdgeTimer.stop();
  }
  if (OnStatus)
    OnStatus(QString::fromStdString(View.StatusX()), QString::fromStdString(View.StatusY()));
  if (View.DragState != TDragState::Idle) update();
}

void TScopeDisplay::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  const QPoint pos = event->position().toPoint();
  EdgeTimer.stop();
  const std::string box = View.MouseUp(pos.x(), pos.y());
  ViewChanged();
  if (!box.empty() && ShowMeasure) ShowMeasure(QString::fromStdString(box));
}

void TScopeDisplay::keyPressEvent(QKeyEvent* event) {
  if (View.DragState != TDragState::Idle) {
    // During a drag the arrows nudge the pointer by a pixel.
    const int dx = event->key() == Qt::Key_Left ? -1 : event->key() == Qt::Key_Right ? 1 : 0;
    if (dx != 0) QCursor::setPos(QCursor::pos() + QPoint(dx, 0));
    return;
  }
  switch (event->key()) {
  case Qt::Key_PageUp:
    View.PageLeft();
    break;
  case Qt::Key_PageDown:
    View.PageRight();
    break;
  case Qt::Key_Left:
    View.StepLeft();
    break;
  case Qt::Key_Right:
    View.StepRight();
    break;
  case Qt::Key_Home:
    View.Centre();
    break;
  case Qt::Key_End:
    View.Fit();
    break;
  case Qt::Key_Up:
    View.ZoomIn();
    break;
  case Qt::Key_Down:
    View.ZoomOut();
    break;
  default:
    return QWidget::keyPressEvent(event);
  }
  ViewChanged();
}

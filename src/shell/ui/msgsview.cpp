#include "shell/ui/msgsview.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <limits>

#include "shell/messagelog.h"

namespace {

// Lines longer than this are drawn and measured up to here only: shaping a
// megabyte of text on every repaint would stall the window. Copy gives all.
constexpr qsizetype DrawnChars = 8192;

QString LineText(std::string_view line) {
  const auto n = static_cast<qsizetype>(std::min<std::size_t>(line.size(), DrawnChars * 4));
  QString text = QString::fromUtf8(line.data(), n);
  if (text.size() > DrawnChars) text.truncate(DrawnChars);
  return text;
}

} // namespace

TMsgsView::TMsgsView(const TMessageLog& log, QWidget* parent)
    : QAbstractScrollArea(parent), Log(log) {
  Timer.setSingleShot(true);
  Timer.setInterval(FlushDelayMs);
  connect(&Timer, &QTimer::timeout, this, &TMsgsView::Flush);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setAutoFillBackground(false);
  verticalScrollBar()->setSingleStep(1);
  UpdateScrollBars();
}

void TMsgsView::Schedule() {
  if (!Timer.isActive()) Timer.start();
}

void TMsgsView::LinesAdded() {
  if (Log.Empty()) return;
  Anchor = Caret = static_cast<std::ptrdiff_t>(Log.Count() - 1);
  ScrollToLast = true;
  Schedule();
}

void TMsgsView::LastReplaced() {
  const auto last = static_cast<std::ptrdiff_t>(Log.Count()) - 1;
  Anchor = std::min(Anchor, last);
  Caret = std::min(Caret, last);
  Schedule();
}

void TMsgsView::Cleared() {
  Anchor = Caret = -1;
  ScrollToLast = false;
  ContentWidth = 0;
  Flush();
}

void TMsgsView::Flush() {
  Timer.stop();
  MeasureLongest();
  UpdateScrollBars();
  if (ScrollToLast) {
    ScrollToLast = false;
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
  }
  viewport()->update();
}

void TMsgsView::MeasureLongest() {
  if (Log.Empty()) return;
  const int width = fontMetrics().horizontalAdvance(LineText(Log.Line(Log.Longest())));
  ContentWidth = std::max(ContentWidth, width + 2 * Margin);
}

int TMsgsView::RowHeight() const {
  return std::max(1, fontMetrics().height());
}

int TMsgsView::PageLines() const {
  return std::max(1, viewport()->height() / RowHeight());
}

std::size_t TMsgsView::FirstVisibleLine() const {
  return static_cast<std::size_t>(std::max(0, verticalScrollBar()->value()));
}

void TMsgsView::UpdateScrollBars() {
  // The vertical bar counts lines; its value is the first line in view.
  const int page = PageLines();
  const auto count = static_cast<long long>(Log.Count());
  const int maxFirst =
      static_cast<int>(std::clamp<long long>(count - page, 0, std::numeric_limits<int>::max()));
  QScrollBar* v = verticalScrollBar();
  v->setRange(0, maxFirst);
  v->setPageStep(page);
  QScrollBar* h = horizontalScrollBar();
  h->setRange(0, std::max(0, ContentWidth - viewport()->width()));
  h->setPageStep(viewport()->width());
  h->setSingleStep(std::max(1, fontMetrics().averageCharWidth() * 4));
}

void TMsgsView::EnsureVisible(std::size_t line) {
  QScrollBar* v = verticalScrollBar();
  const auto first = FirstVisibleLine();
  const auto page = static_cast<std::size_t>(PageLines());
  if (line < first)
    v->setValue(static_cast<int>(line));
  else if (line >= first + page)
    v->setValue(static_cast<int>(line - page + 1));
}

std::size_t TMsgsView::SelectionFirst() const {
  return static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, std::min(Anchor, Caret)));
}

std::size_t TMsgsView::SelectionLast() const {
  return static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, std::max(Anchor, Caret)));
}

void TMsgsView::SelectLines(std::size_t anchor, std::size_t caret) {
  if (Log.Empty()) return;
  const std::size_t last = Log.Count() - 1;
  Anchor = static_cast<std::ptrdiff_t>(std::min(anchor, last));
  Caret = static_cast<std::ptrdiff_t>(std::min(caret, last));
  viewport()->update();
}

void TMsgsView::SelectAllLines() {
  if (!Log.Empty()) SelectLines(0, Log.Count() - 1);
}

QString TMsgsView::SelectedText() const {
  if (!HasSelection() || Log.Empty()) return {};
  const std::size_t last = std::min(SelectionLast(), Log.Count() - 1);
  std::string text;
  for (std::size_t i = SelectionFirst(); i <= last; ++i) {
    if (i > SelectionFirst()) text += '\n';
    text += Log.Line(i);
  }
  return QString::fromStdString(text);
}

void TMsgsView::CopySelection() const {
  if (HasSelection()) QApplication::clipboard()->setText(SelectedText());
}

void TMsgsView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const QPalette& pal = palette();
  painter.fillRect(event->rect(), pal.color(QPalette::Base));
  const int rowHeight = RowHeight();
  const int ascent = fontMetrics().ascent();
  const int x = Margin - horizontalScrollBar()->value();
  const int top = event->rect().top(), bottom = event->rect().bottom();
  const std::size_t count = Log.Count();
  const std::size_t first = FirstVisibleLine();
  int widest = ContentWidth;
  for (std::size_t line = first + static_cast<std::size_t>(std::max(0, top / rowHeight));
       line < count; ++line) {
    const int y = static_cast<int>(line - first) * rowHeight;
    if (y > bottom) break;
    const QString text = LineText(Log.Line(line));
    const bool selected = HasSelection() && line >= SelectionFirst() && line <= SelectionLast();
    if (selected) {
      painter.fillRect(QRect(0, y, viewport()->width(), rowHeight), pal.color(QPalette::Highlight));
      painter.setPen(pal.color(QPalette::HighlightedText));
    } else {
      painter.setPen(pal.color(QPalette::Text));
    }
    painter.drawText(x, y + ascent, text);
    widest = std::max(widest, fontMetrics().horizontalAdvance(text) + 2 * Margin);
  }
  // A line in sight wider than the ones measured widens the scroll range.
  if (widest > ContentWidth) {
    ContentWidth = widest;
    Schedule();
  }
}

void TMsgsView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  const bool atEnd = verticalScrollBar()->value() == verticalScrollBar()->maximum();
  UpdateScrollBars();
  if (atEnd) verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void TMsgsView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    ContentWidth = 0;
    Flush();
  }
}

std::size_t TMsgsView::LineAt(int y) const {
  const long long line = static_cast<long long>(FirstVisibleLine()) + std::max(0, y) / RowHeight();
  return static_cast<std::size_t>(
      std::min<long long>(line, static_cast<long long>(Log.Count()) - 1));
}

void TMsgsView::mousePressEvent(QMouseEvent* event) {
  if (Log.Empty() || event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mousePressEvent(event);
    return;
  }
  const std::size_t line = LineAt(event->position().toPoint().y());
  if (event->modifiers() & Qt::ShiftModifier && HasSelection())
    SelectLines(static_cast<std::size_t>(Anchor), line);
  else
    SelectLines(line, line);
}

void TMsgsView::mouseMoveEvent(QMouseEvent* event) {
  if (Log.Empty() || !(event->buttons() & Qt::LeftButton) || !HasSelection()) return;
  const int y = event->position().toPoint().y();
  std::size_t line = LineAt(y);
  // Dragging past the edges scrolls on.
  if (y < 0 && line > 0) --line;
  SelectLines(static_cast<std::size_t>(Anchor), line);
  EnsureVisible(line);
}

void TMsgsView::MoveCaret(std::ptrdiff_t line, bool extend) {
  if (Log.Empty()) return;
  const auto last = static_cast<std::ptrdiff_t>(Log.Count()) - 1;
  line = std::clamp<std::ptrdiff_t>(line, 0, last);
  const auto caret = static_cast<std::size_t>(line);
  SelectLines(extend && HasSelection() ? static_cast<std::size_t>(Anchor) : caret, caret);
  EnsureVisible(caret);
}

void TMsgsView::keyPressEvent(QKeyEvent* event) {
  if (event == QKeySequence::Copy) {
    CopySelection();
    return;
  }
  if (event == QKeySequence::SelectAll) {
    SelectAllLines();
    return;
  }
  const bool extend = event->modifiers() & Qt::ShiftModifier;
  const std::ptrdiff_t caret = Caret < 0 ? 0 : Caret;
  const std::ptrdiff_t page = PageLines();
  switch (event->key()) {
  case Qt::Key_Up:
    MoveCaret(caret - 1, extend);
    break;
  case Qt::Key_Down:
    MoveCaret(caret + 1, extend);
    break;
  case Qt::Key_PageUp:
    MoveCaret(caret - page, extend);
    break;
  case Qt::Key_PageDown:
    MoveCaret(caret + page, extend);
    break;
  case Qt::Key_Home:
    MoveCaret(0, extend);
    break;
  case Qt::Key_End:
    MoveCaret(static_cast<std::ptrdiff_t>(Log.Count()) - 1, extend);
    break;
  case Qt::Key_Left:
    horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    break;
  case Qt::Key_Right:
    horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    break;
  default:
    QAbstractScrollArea::keyPressEvent(event);
  }
}

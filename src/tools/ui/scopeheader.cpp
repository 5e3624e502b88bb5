#include "tools/ui/scopeheader.h"

#include <QPainter>
#include <algorithm>

#include "tools/ruler.h"
#include "tools/ui/scopecolors.h"

TScopeHeader::TScopeHeader(TScopeView& view, TCursorList& cursors, QWidget* parent)
    : QWidget(parent), View(view), Cursors(cursors) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

int TScopeHeader::RowHeight() const {
  return fontMetrics().boundingRect(QStringLiteral("Gg")).height() + 2;
}

QSize TScopeHeader::sizeHint() const {
  return {400, 3 * RowHeight()};
}

void TScopeHeader::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QColor face = palette().color(QPalette::Button);
  p.fillRect(rect(), face);
  const int row = RowHeight();
  const int left = NameWidth + ValueWidth;
  p.setPen(palette().color(QPalette::ButtonText));
  p.drawText(QRect(0, 0, NameWidth, height()), Qt::AlignVCenter | Qt::AlignLeft,
             QStringLiteral("    Name"));
  p.drawText(QRect(NameWidth, 0, ValueWidth, height()), Qt::AlignCenter, QStringLiteral("Value"));
  p.setPen(Qt::gray);
  p.drawLine(NameWidth, 0, NameWidth, height());
  p.drawLine(left, 0, left, height());

  // Ruler: labels in the middle row, ticks in the bottom row.
  const TRuler r = TimeRuler(View.Start, View.Span);
  const QFontMetrics fm = fontMetrics();
  const int unitWidth = fm.horizontalAdvance(QString::fromStdString(r.Unit)) + 4;
  const int labelRight = left + View.Width - unitWidth;
  p.setPen(palette().color(QPalette::ButtonText));
  p.drawText(QRect(labelRight, row, unitWidth, row), Qt::AlignCenter,
             QString::fromStdString(r.Unit));
  const int tickBase = 3 * row - 1;
  int lastLabelEnd = left - 1;
  std::int64_t previous = r.Ticks.empty() ? 0 : r.Ticks.front().Value - r.Step * r.Divider;
  for (const auto& tick : r.Ticks) {
    const int x = left + View.PixelOf(tick.Value);
    const std::int64_t half = (previous + tick.Value) / 2;
    if (half >= View.Start) {
      const int hx = left + View.PixelOf(half);
      p.drawLine(hx, tickBase, hx, tickBase - 2);
    }
    p.drawLine(x, tickBase, x, tickBase - 6);
    const QString label = QString::fromStdString(tick.Label);
    const int w = fm.horizontalAdvance(label);
    // Labels stay over the drawing area: the first one would run into "Value".
    const int lx = std::max(x - w / 2, left + 2);
    if (lx > lastLabelEnd + 2 && lx + w < labelRight) {
      p.drawText(QRect(lx, row, w, row), Qt::AlignCenter, label);
      lastLabelEnd = lx + w;
    }
    previous = tick.Value;
  }
  if (r.TrailingHalf && !r.Ticks.empty()) {
    const int hx = left + View.PixelOf(r.Ticks.back().Value + r.Step * r.Divider / 2);
    p.drawLine(hx, tickBase, hx, tickBase - 2);
  }

  // Cursor labels in the top row, over the button face.
  for (int i = 0; i < Cursors.Count(); ++i) {
    const TCursor& c = Cursors[i];
    if (!c.Visible || c.Time < View.Start || c.Time > View.Start + View.Span) continue;
    const QString name = QString::fromStdString(c.Name);
    const int w = fm.horizontalAdvance(name) + 4;
    const QRect box(left + View.PixelOf(c.Time) - w / 2, 0, w, row);
    p.fillRect(box, FromColorRef(c.Color));
    p.setPen(FromColorRef(c.TextColor));
    p.drawText(box, Qt::AlignCenter, name);
    p.setPen(Qt::white);
    p.drawLine(box.topLeft(), box.topRight());
    p.drawLine(box.topLeft(), box.bottomLeft());
    p.setPen(Qt::black);
    p.drawLine(box.topRight(), box.bottomRight());
    p.drawLine(box.bottomLeft(), box.bottomRight());
  }
}

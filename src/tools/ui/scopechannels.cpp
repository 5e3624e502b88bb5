#include "tools/ui/scopechannels.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "tools/ruler.h"
#include "tools/scopeunits.h"
#include "tools/ui/scopeheader.h"

TScopeChannels::TScopeChannels(TWaveFormList& list, QWidget* parent) : QWidget(parent), List(list) {
  setFixedWidth(TScopeHeader::NameWidth + TScopeHeader::ValueWidth);
  setMouseTracking(true);
}

QSize TScopeChannels::sizeHint() const {
  return {TScopeHeader::NameWidth + TScopeHeader::ValueWidth, 200};
}

void TScopeChannels::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Base));
  const QFontMetrics fm = fontMetrics();
  const int valueLeft = TScopeHeader::NameWidth;
  for (int i = 0; i < List.Count(); ++i) {
    const TWaveForm& w = List[i];
    const QRect row(0, w.Top, width(), w.Height);
    p.fillRect(QRect(0, w.Top, HandleWidth, w.Height), i == Selected
                                                           ? palette().color(QPalette::Highlight)
                                                           : palette().color(QPalette::Button));
    p.setPen(palette().color(QPalette::Text));
    p.drawText(QRect(HandleWidth + 2, w.Top, valueLeft - HandleWidth - 2, fm.height() + 4),
               Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(w.Name));
    p.setPen(Qt::gray);
    p.drawLine(0, row.bottom(), width(), row.bottom());
    p.drawLine(valueLeft, w.Top, valueLeft, row.bottom());

    // The voltage scale: ticks up the strip, labels right-aligned before them.
    const TRuler r = VoltageRuler(w.Range, w.Offset);
    p.setPen(palette().color(QPalette::Text));
    const int unitBottom = w.Top + fm.height();
    p.drawText(QRect(valueLeft, w.Top, TScopeHeader::ValueWidth - 2, fm.height()),
               Qt::AlignRight | Qt::AlignTop, QString::fromStdString(r.Unit));
    int lastLabelTop = row.bottom() + fm.height();
    std::int64_t previous = r.Ticks.empty() ? 0 : r.Ticks.front().Value - r.Step * r.Divider;
    for (const auto& tick : r.Ticks) {
      const int y =
          w.Top + static_cast<int>(MicrovoltsToRow(tick.Value, w.Height, w.Range, w.Offset));
      const int hy = w.Top + static_cast<int>(MicrovoltsToRow((previous + tick.Value) / 2, w.Height,
                                                              w.Range, w.Offset));
      if (hy <= row.bottom()) p.drawLine(width() - 3, hy, width() - 1, hy);
      p.drawLine(width() - 6, y, width() - 1, y);
      // The lowest label sits on the strip's bottom line instead of under the next channel.
      const int top = std::min(y - fm.height() / 2, row.bottom() - fm.height());
      if (top + fm.height() < lastLabelTop && top > unitBottom) {
        p.drawText(QRect(valueLeft, top, TScopeHeader::ValueWidth - 7, fm.height()),
                   Qt::AlignRight | Qt::AlignVCenter, QString::fromStdString(tick.Label) + " ");
        lastLabelTop = top;
      }
      previous = tick.Value;
    }
  }
}

void TScopeChannels::mousePressEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  const int ch = List.ChannelAt(pos.y());
  if (ch < 0) return;
  Selected = ch;
  if (pos.x() >= TScopeHeader::NameWidth) {
    DragChannel = ch;
    DragY = pos.y();
  }
  if (OnChanged) OnChanged();
  update();
}

void TScopeChannels::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  setCursor(pos.x() >= TScopeHeader::NameWidth ? Qt::PointingHandCursor : Qt::ArrowCursor);
  if (DragChannel < 0 || DragChannel >= List.Count()) return;
  TWaveForm& w = List[DragChannel];
  // Dragging down moves the trace down: the bottom edge shows a higher voltage.
  w.Offset = ShiftedOffset(w.Offset, pos.y() - DragY, w.Height, w.Range);
  DragY = pos.y();
  if (OnChanged) OnChanged();
  update();
}

void TScopeChannels::mouseReleaseEvent(QMouseEvent*) {
  DragChannel = -1;
}

#pragma once

#include <QAbstractScrollArea>
#include <QTimer>
#include <cstddef>

class TMessageLog;

// The message panel's text area: draws only the lines in sight, straight from
// the log, one row per line. Changes of the log are announced to it and shown
// together on a short timer (or at Flush), so a flood of lines costs a copy of
// their bytes each, not a layout each. The user selects whole lines (click,
// Shift+click, drag, the arrow and page keys, Ctrl+A) and copies them with
// Ctrl+C; the selection keeps its colours while the view has no focus.
class TMsgsView : public QAbstractScrollArea {
  Q_OBJECT
public:
  explicit TMsgsView(const TMessageLog& log, QWidget* parent = nullptr);

  // Lines were appended: the last one is selected and, at the flush, scrolled
  // into view.
  void LinesAdded();
  // The last line was replaced; the selection stays (within the lines there are).
  void LastReplaced();
  // The log was emptied: no selection, no scrolling.
  void Cleared();
  // Shows the pending changes now: scroll ranges, the scroll to the last
  // line, a repaint.
  void Flush();
  bool FlushPending() const { return Timer.isActive(); }
  static constexpr int FlushDelayMs = 40;

  // The selected lines, from the first to the last, or none.
  bool HasSelection() const { return Anchor >= 0; }
  std::size_t SelectionFirst() const;
  std::size_t SelectionLast() const;
  // Anchor and caret lines of a selection; clamped to the lines there are.
  void SelectLines(std::size_t anchor, std::size_t caret);
  void SelectAllLines();
  // The selected lines joined with line feeds.
  QString SelectedText() const;
  void CopySelection() const;

  int RowHeight() const;
  std::size_t FirstVisibleLine() const;
  // Lines that fit the viewport whole.
  int PageLines() const;
  // Scrolls so that the line is in view.
  void EnsureVisible(std::size_t line);

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void UpdateScrollBars();
  void MeasureLongest();
  std::size_t LineAt(int y) const;
  void MoveCaret(std::ptrdiff_t line, bool extend);
  void Schedule();

  const TMessageLog& Log;
  QTimer Timer;
  std::ptrdiff_t Anchor = -1, Caret = -1;
  bool ScrollToLast = false;
  int ContentWidth = 0; // widest line measured so far, margins included
  static constexpr int Margin = 4;
};

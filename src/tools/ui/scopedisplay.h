#pragma once

#include <QTimer>
#include <QWidget>
#include <functional>

#include "tools/scopeview.h"

// The drawing area of a scope page: the channel strips, the cursors and the
// rubber band, with the mouse and keys of the view model.
class TScopeDisplay : public QWidget {
  Q_OBJECT
public:
  TScopeDisplay(TScopeView& view, TWaveFormList& list, TCursorList& cursors,
                QWidget* parent = nullptr);

  // After every view change: scroll bar, ruler and drawing.
  std::function<void()> OnViewChanged;
  // Mouse over a strip: the status bar's X and Y texts.
  std::function<void(const QString& x, const QString& y)> OnStatus;
  // Where a Measure band's six-line text goes (the page: its status bar).
  std::function<void(const QString& text)> ShowMeasure;
  // The top and bottom edges scroll the channel column by a row.
  std::function<void(int rows)> OnScrollRows;

  void ViewChanged();

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void UpdatePointer(int x, int y);
  TScopeView& View;
  TWaveFormList& List;
  TCursorList& Cursors;
  QTimer EdgeTimer;
};

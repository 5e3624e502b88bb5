#pragma once

#include <QWidget>

#include "tools/cursorlist.h"
#include "tools/scopeview.h"

// The header over the channel column and the drawing area: the "    Name"
// and "Value" sections, then the cursor labels, the ruler labels and the
// ruler ticks in three rows over the drawing area.
class TScopeHeader : public QWidget {
  Q_OBJECT
public:
  static constexpr int NameWidth = 70, ValueWidth = 40;
  TScopeHeader(TScopeView& view, TCursorList& cursors, QWidget* parent = nullptr);
  int RowHeight() const;
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  TScopeView& View;
  TCursorList& Cursors;
};

#pragma once

#include <QWidget>
#include <functional>

#include "tools/waveformlist.h"

// The channel column: per channel a handle, its name and its voltage scale
// ("Value"); dragging in the Value column shifts the channel's offset.
class TScopeChannels : public QWidget {
  Q_OBJECT
public:
  static constexpr int HandleWidth = 10;
  TScopeChannels(TWaveFormList& list, QWidget* parent = nullptr);
  QSize sizeHint() const override;

  int Selected = 0; // the row Delete Channel removes
  std::function<void()> OnChanged;

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  TWaveFormList& List;
  int DragChannel = -1;
  int DragY = 0;
};

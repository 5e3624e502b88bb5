#include "shell/ui/fitwindow.h"

#include <QApplication>
#include <QFileDialog>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {

QRect Available(const QWidget& window) {
  const QWidget* anchor = window.parentWidget() ? window.parentWidget()->window() : &window;
  QScreen* screen = anchor->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

} // namespace

void FitFileDialog(QFileDialog& dialog) {
  const QRect area = Available(dialog);
  // Room for the frame the window manager adds.
  const int width = std::min(860, area.width() - 40);
  const int height = std::min(520, area.height() - 60);
  dialog.resize(std::max(width, std::min(dialog.minimumSizeHint().width(), area.width())),
                std::max(height, std::min(dialog.minimumSizeHint().height(), area.height())));
}

void FitToScreen(QWidget& window) {
  const QRect area = Available(window);
  const QSize size = window.size();
  const QSize fitted(std::min(size.width(), area.width() - 20),
                     std::min(size.height(), area.height() - 40));
  if (fitted != size) window.resize(fitted);
}

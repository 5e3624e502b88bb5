#pragma once

// What the programmer page's units share: text conversions, the hex options'
// defaults and the watcher of the bar edits.

#include <QColor>
#include <QEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLineEdit>
#include <QObject>
#include <QPalette>
#include <QString>
#include <functional>
#include <string>

#include "shell/hexeditopt.h"
#include "shell/ui/fontfallback.h"

namespace hep {

inline QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// The find bar's texts are byte patterns: one character per byte.
inline std::string Bytes(const QString& text) {
  const QByteArray bytes = text.toLatin1();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}
inline QString Bytes(const std::string& bytes) {
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

inline QColor ToQColor(TColor c) {
  return QColor(static_cast<int>(c & 255), static_cast<int>((c >> 8) & 255),
                static_cast<int>((c >> 16) & 255));
}

// A hex grid needs equal widths: the desktop's fixed font stands in for a
// family that is missing or not fixed-pitch here.
inline QFont ToQFont(const TFontOption& option) {
  return OptionFont(option, true);
}

inline const THexEditOptions& DefaultHexOptions() {
  static const THexEditOptions options;
  return options;
}

// Edits that turn white while they have the focus and take Enter themselves.
class TEditWatcher : public QObject {
public:
  std::function<void(QLineEdit*)> OnEnter, OnFocusIn, OnFocusOut;
  using QObject::QObject;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit) return false;
    switch (event->type()) {
    case QEvent::FocusIn: {
      QPalette p = edit->palette();
      p.setColor(QPalette::Base, Qt::white);
      edit->setPalette(p);
      if (OnFocusIn) OnFocusIn(edit);
      break;
    }
    case QEvent::FocusOut: {
      QPalette p = edit->palette();
      p.setColor(QPalette::Base, p.color(QPalette::Button));
      edit->setPalette(p);
      if (OnFocusOut) OnFocusOut(edit);
      break;
    }
    case QEvent::KeyPress: {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if ((key == Qt::Key_Return || key == Qt::Key_Enter) && OnEnter) {
        OnEnter(edit);
        return true; // consumed
      }
      break;
    }
    default:
      break;
    }
    return false;
  }
};

} // namespace hep

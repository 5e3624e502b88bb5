#pragma once

#include <QObject>
#include <functional>

// Key filter of the hexadecimal edits (and, with Digits, of the number boxes:
// oscillator, baud): printable keys other than 0..9, A..F and a..f (0..9)
// are dropped with a beep. Editing, navigation and shortcut keys pass, so
// pasted text still reaches the edit's own checks.
class THexKeyFilter : public QObject {
  Q_OBJECT
public:
  enum TKeys { Hex, Digits };
  explicit THexKeyFilter(QObject* parent = nullptr, TKeys keys = Hex)
      : QObject(parent), Keys(keys) {}
  std::function<void()> OnReject; // the beep of a dropped key

  static bool IsHexChar(QChar c);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  TKeys Keys;
};

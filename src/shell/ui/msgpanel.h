#pragma once

#include <QDockWidget>
#include <QStringList>
#include <cstddef>
#include <string>

#include "shell/messagelog.h"

class QAction;
class TMsgsView;

// The "Messages" panel: one read-only line per event, the newest selected.
// The lines live in a compact log; the view draws the lines in sight and
// shows a burst of new lines together on a short timer.
class TMsgsPanel : public QDockWidget {
  Q_OBJECT
public:
  // clearAction is the shared "&Clear Messages" command for the context menu.
  TMsgsPanel(QAction* clearAction, QWidget* parent = nullptr);

  // Appends a line (UTF-8) and selects it; it is scrolled into view at the
  // next flush. A text with line breaks makes several lines; the last one is
  // selected.
  void AddMessage(const std::string& text);
  // Overwrites the last line; nothing when there is none. The selection stays.
  void ReplaceLastMessage(const std::string& text);
  // Removes every line and gives their memory back.
  void Clear();
  // Shows what was added now rather than at the next tick of the view.
  void Flush();

  std::size_t LineCount() const { return Log.Count(); }
  const TMessageLog& MessageLog() const { return Log; }
  QStringList Lines() const; // every line; for tests and small logs
  QString SelectedText() const;
  TMsgsView* MsgsMemo() const { return Memo; }

private:
  void ShowContextMenu(const QPoint& pos);

  TMessageLog Log;
  TMsgsView* Memo;
  QAction* ClearAction;
};

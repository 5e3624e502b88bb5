#include "shell/ui/msgpanel.h"

#include <QMenu>
#include <QPalette>

#include "shell/ui/msgsview.h"

TMsgsPanel::TMsgsPanel(QAction* clearAction, QWidget* parent)
    : QDockWidget(QStringLiteral("Messages"), parent), Memo(new TMsgsView(Log, this)),
      ClearAction(clearAction) {
  setObjectName(QStringLiteral("MsgsPanel"));
  Memo->setObjectName(QStringLiteral("MsgsMemo"));
  Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The selected line stays highlighted while another control has the focus.
  QPalette palette = Memo->palette();
  for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
    palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
  Memo->setPalette(palette);
  Memo->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Memo, &QWidget::customContextMenuRequested, this, &TMsgsPanel::ShowContextMenu);
  setAllowedAreas(Qt::LeftDockWidgetArea | Qt::BottomDockWidgetArea);
  setWidget(Memo);
}

void TMsgsPanel::AddMessage(const std::string& text) {
  Log.Add(text);
  Memo->LinesAdded();
}

void TMsgsPanel::ReplaceLastMessage(const std::string& text) {
  if (Log.Empty()) return;
  Log.ReplaceLast(text);
  Memo->LastReplaced();
}

void TMsgsPanel::Clear() {
  Log.Clear();
  Memo->Cleared();
}

void TMsgsPanel::Flush() {
  Memo->Flush();
}

QStringList TMsgsPanel::Lines() const {
  QStringList lines;
  lines.reserve(static_cast<qsizetype>(Log.Count()));
  for (std::size_t i = 0; i < Log.Count(); ++i) {
    const std::string_view line = Log.Line(i);
    lines.append(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
  }
  return lines;
}

QString TMsgsPanel::SelectedText() const {
  return Memo->SelectedText();
}

void TMsgsPanel::ShowContextMenu(const QPoint& pos) {
  QMenu menu(Memo);
  menu.addAction(ClearAction);
  menu.exec(Memo->viewport()->mapToGlobal(pos));
}

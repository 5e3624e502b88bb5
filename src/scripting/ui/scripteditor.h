#pragma once

#include <QColor>
#include <QFont>
#include <Qsci/qsciscintilla.h>
#include <functional>
#include <vector>

#include "scripting/completionlist.h"

class QsciLexer;

// The script page's editor: line-number gutter, tab size 4, no wrap, one
// styler per language, and completion from the page's completion list
// (offered while a word is typed, or on Ctrl+Space) with parameter hints
// when "(" follows a routine's name.
class TScriptEditor : public QsciScintilla {
  Q_OBJECT
public:
  enum TStyler { StylerNone, StylerPascal, StylerJavaScript, StylerCSharp, StylerBasic };

  explicit TScriptEditor(QWidget* parent = nullptr);

  void SetStyler(TStyler styler);
  TStyler Styler() const { return Current; }
  // The script font: the editor's and every styler's, in every style.
  void ApplyFont(const QFont& font, const QColor& color);

  // Where completion items come from (owned by the page).
  const kv::script::TCompletionList* Completion = nullptr;
  // The word being typed at the caret, dots included ("Dev.Na").
  QString TokenAtCaret() const;
  // Shows the items offered for the token at the caret; none: no list.
  void ShowCompletion();
  // What the last list offered, each text led by its kind.
  const std::vector<kv::script::TCompletionItem>& Offered() const { return LastOffer; }
  // A chosen item: its name replaces the typed part after the last dot.
  void InsertCompletion(const QString& offered);

  // The gutter's mark on the line a compile or run-time error stopped at (0-based; -1: none).
  void MarkErrorLine(int line);
  int ErrorLine() const;

  // Builds the context menu; the page fills it.
  std::function<void(QMenu& menu)> FillContextMenu;

protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void CharAdded(int ch);
  void ShowParamHint();
  QsciLexer* LexerOf(TStyler styler) const;

  QsciLexer* Pascal;
  QsciLexer* JavaScript;
  QsciLexer* CSharp;
  QsciLexer* Basic;
  TStyler Current = StylerNone;
  QFont ScriptFont;
  QColor ScriptColour;
  std::vector<kv::script::TCompletionItem> LastOffer;
};

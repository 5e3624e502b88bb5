#pragma once

#include <Qsci/qscilexercustom.h>

// Highlighting for BasicScript, which the editor component has no lexer for:
// keywords, ' and REM comments, "strings" and numbers. Every construct ends
// with its line, so each styling pass starts at a line start.
class TBasicLexer : public QsciLexerCustom {
  Q_OBJECT
public:
  enum TStyle { Default = 0, Comment = 1, Keyword = 2, String = 3, Number = 4 };

  explicit TBasicLexer(QObject* parent = nullptr);

  const char* language() const override { return "Basic"; }
  QString description(int style) const override;
  QColor defaultColor(int style) const override;
  QFont defaultFont(int style) const override;
  void styleText(int start, int end) override;

  static bool IsKeyword(const QByteArray& word);
};

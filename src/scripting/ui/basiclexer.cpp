#include "scripting/ui/basiclexer.h"

#include "scripting/engine/basicparser.h"

#include <QColor>
#include <QFont>
#include <Qsci/qsciscintilla.h>
#include <cctype>

namespace {

bool IsWordChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

} // namespace

TBasicLexer::TBasicLexer(QObject* parent) : QsciLexerCustom(parent) {}

QString TBasicLexer::description(int style) const {
  switch (style) {
  case Default:
    return QStringLiteral("Default");
  case Comment:
    return QStringLiteral("Comment");
  case Keyword:
    return QStringLiteral("Keyword");
  case String:
    return QStringLiteral("String");
  case Number:
    return QStringLiteral("Number");
  default:
    return {};
  }
}

QColor TBasicLexer::defaultColor(int style) const {
  switch (style) {
  case Comment:
    return QColor(0x00, 0x7F, 0x00);
  case Keyword:
    return QColor(0x00, 0x00, 0x7F);
  case String:
    return QColor(0x7F, 0x00, 0x7F);
  case Number:
    return QColor(0x00, 0x7F, 0x7F);
  default:
    return QsciLexerCustom::defaultColor(style);
  }
}

QFont TBasicLexer::defaultFont(int style) const {
  QFont font = QsciLexerCustom::defaultFont(style);
  if (style == Keyword) font.setBold(true);
  if (style == Comment) font.setItalic(true);
  return font;
}

// The parser's own table: a word is highlighted exactly when it is reserved.
bool TBasicLexer::IsKeyword(const QByteArray& word) {
  const std::string lower = word.toLower().toStdString();
  for (const std::string& k : kv::script::BasicKeywords())
    if (lower == k) return true;
  return false;
}

void TBasicLexer::styleText(int start, int end) {
  QsciScintilla* edit = editor();
  if (!edit || end <= start) return;
  // Back to the line's start: a comment or string never spans lines.
  const long line = edit->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, start);
  start = static_cast<int>(edit->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line));
  const QByteArray text = edit->bytes(start, end).left(end - start);
  startStyling(start);
  const int n = text.size();
  int i = 0;
  auto run = [&](int from, int to, int style) {
    if (to > from) setStyling(to - from, style);
  };
  while (i < n) {
    const char c = text[i];
    const int from = i;
    if (c == '\'') {
      while (i < n && text[i] != '\n' && text[i] != '\r')
        ++i;
      run(from, i, Comment);
    } else if (c == '"') {
      ++i;
      while (i < n && text[i] != '\n' && text[i] != '\r') {
        if (text[i] == '"') {
          if (i + 1 < n && text[i + 1] == '"') {
            i += 2; // a doubled quote stays inside the string
            continue;
          }
          ++i;
          break;
        }
        ++i;
      }
      run(from, i, String);
    } else if (std::isdigit(static_cast<unsigned char>(c)) ||
               (c == '&' && i + 1 < n && (text[i + 1] == 'h' || text[i + 1] == 'H'))) {
      i += c == '&' ? 2 : 1;
      while (i < n && (std::isxdigit(static_cast<unsigned char>(text[i])) || text[i] == '.'))
        ++i;
      run(from, i, Number);
    } else if (IsWordChar(c)) {
      while (i < n && IsWordChar(text[i]))
        ++i;
      const QByteArray word = text.mid(from, i - from);
      if (word.compare("rem", Qt::CaseInsensitive) == 0) {
        while (i < n && text[i] != '\n' && text[i] != '\r')
          ++i;
        run(from, i, Comment);
      } else {
        run(from, i, IsKeyword(word) ? Keyword : Default);
      }
    } else {
      ++i;
      run(from, i, Default);
    }
  }
}

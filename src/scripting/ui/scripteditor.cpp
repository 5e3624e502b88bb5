#include "scripting/ui/scripteditor.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <Qsci/qscilexercsharp.h>
#include <Qsci/qscilexerjavascript.h>
#include <Qsci/qscilexerpascal.h>

#include "scripting/engine/cppparser.h"
#include "scripting/engine/jsparser.h"
#include "scripting/engine/lexer.h"
#include "scripting/ui/basiclexer.h"

namespace {

QByteArray WordList(const std::vector<std::string>& words) {
  QByteArray list;
  for (const std::string& w : words) {
    if (!list.isEmpty()) list += ' ';
    list += QByteArray::fromStdString(w);
  }
  return list;
}

// The editor component's lexers with the parsers' own keyword tables: a word
// is highlighted exactly when the dialect reserves it.
template <class TBase, const std::vector<std::string>& (*Reserved)()>
class TReservedWordsLexer : public TBase {
public:
  using TBase::TBase;
  const char* keywords(int set) const override {
    static const QByteArray words = WordList(Reserved());
    return set == 1 ? words.constData() : nullptr;
  }
};
using TPascalLexer = TReservedWordsLexer<QsciLexerPascal, kv::script::PascalKeywords>;
using TJsLexer = TReservedWordsLexer<QsciLexerJavaScript, kv::script::JsKeywords>;
using TCppLexer = TReservedWordsLexer<QsciLexerCSharp, kv::script::CppKeywords>;

constexpr int CompletionListId = 1;
constexpr int ErrorMarker = 0;     // arrow in the symbol margin
constexpr int ErrorLineMarker = 1; // the line's background
// Items of a shorter word would fill the list with everything.
constexpr int CompletionThreshold = 3;

bool IsTokenChar(QChar c) {
  return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.');
}

// A small mark per item kind, shown before each completion item.
QPixmap KindMark(int tag) {
  static const char* const letters = " vpemfp";
  static const QColor colours[] = {Qt::gray,
                                   QColor(0x20, 0x60, 0xA0),
                                   QColor(0x60, 0x20, 0xA0),
                                   QColor(0xA0, 0x60, 0x00),
                                   QColor(0x00, 0x80, 0x40),
                                   QColor(0x00, 0x50, 0xC0),
                                   QColor(0x80, 0x00, 0x40)};
  QPixmap pixmap(12, 12);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colours[tag]);
  painter.drawRoundedRect(0, 0, 12, 12, 2, 2);
  painter.setPen(Qt::white);
  QFont font = painter.font();
  font.setPixelSize(9);
  font.setBold(true);
  painter.setFont(font);
  painter.drawText(QRect(0, 0, 12, 12), Qt::AlignCenter, QString(QLatin1Char(letters[tag])));
  return pixmap;
}

} // namespace

TScriptEditor::TScriptEditor(QWidget* parent)
    : QsciScintilla(parent), Pascal(new TPascalLexer(this)),
      JavaScript(new TJsLexer(this)), CSharp(new TCppLexer(this)),
      Basic(new TBasicLexer(this)) {
  setUtf8(true);
  setMarginType(0, QsciScintilla::NumberMargin);
  setMarginLineNumbers(0, true);
  setMarginWidth(0, QStringLiteral("00000"));
  setMarginType(1, QsciScintilla::SymbolMargin);
  setMarginWidth(1, 14);
  setMarginMarkerMask(1, 1 << ErrorMarker);
  markerDefine(QsciScintilla::RightTriangle, ErrorMarker);
  setMarkerBackgroundColor(QColor(0xC0, 0x20, 0x20), ErrorMarker);
  setMarkerForegroundColor(QColor(0x80, 0x00, 0x00), ErrorMarker);
  markerDefine(QsciScintilla::Background, ErrorLineMarker);
  setMarkerBackgroundColor(QColor(0xFF, 0xE0, 0xE0), ErrorLineMarker);
  setTabWidth(4);
  // Auto-indent copies the line above in spaces: a tab there would mix with typed spaces.
  setIndentationsUseTabs(false);
  setWrapMode(QsciScintilla::WrapNone);
  setAutoIndent(true);
  setBraceMatching(QsciScintilla::SloppyBraceMatch);
  // Completion is ours: the list comes from the page, shown as a user list.
  setAutoCompletionSource(QsciScintilla::AcsNone);
  SendScintilla(SCI_AUTOCSETIGNORECASE, 1L);
  for (int tag = kv::script::ctVar; tag <= kv::script::ctProcedure; ++tag)
    registerImage(tag, KindMark(tag));
  connect(this, &QsciScintillaBase::SCN_CHARADDED, this, &TScriptEditor::CharAdded);
  connect(this, &QsciScintilla::userListActivated, this, [this](int id, const QString& text) {
    if (id == CompletionListId) InsertCompletion(text);
  });
}

QsciLexer* TScriptEditor::LexerOf(TStyler styler) const {
  switch (styler) {
  case StylerPascal:
    return Pascal;
  case StylerJavaScript:
    return JavaScript;
  case StylerCSharp:
    return CSharp;
  case StylerBasic:
    return Basic;
  case StylerNone:
    break;
  }
  return nullptr;
}

void TScriptEditor::SetStyler(TStyler styler) {
  if (styler == Current && lexer() == LexerOf(styler)) return;
  Current = styler;
  setLexer(LexerOf(styler));
  // setLexer brings the styler's own fonts: the script font again.
  ApplyFont(ScriptFont, ScriptColour);
}

void TScriptEditor::ApplyFont(const QFont& font, const QColor& colour) {
  ScriptFont = font;
  ScriptColour = colour;
  for (QsciLexer* lexer : {Pascal, JavaScript, CSharp, Basic}) {
    lexer->setDefaultFont(font);
    lexer->setDefaultColor(colour);
    // Every style in the chosen family and size; bold or italic stay the styler's.
    for (int style = 0; style < 128; ++style) {
      if (lexer->description(style).isEmpty()) continue;
      QFont styled = font;
      const QFont own = lexer->defaultFont(style);
      styled.setBold(own.bold());
      styled.setItalic(own.italic());
      lexer->setFont(styled, style);
    }
  }
  setFont(font);
  setColor(colour);
  setMarginsFont(font);
  if (QsciLexer* current = lexer()) {
    // Re-applies the styles just changed.
    setLexer(nullptr);
    setLexer(current);
  }
  setMarginWidth(0, QStringLiteral("00000"));
}

QString TScriptEditor::TokenAtCaret() const {
  int line = 0, index = 0;
  getCursorPosition(&line, &index);
  const QString lineText = text(line);
  int start = std::min(index, static_cast<int>(lineText.size()));
  while (start > 0 && IsTokenChar(lineText[start - 1]))
    --start;
  return lineText.mid(start, index - start);
}

void TScriptEditor::ShowCompletion() {
  LastOffer.clear();
  if (!Completion) return;
  LastOffer = Completion->Offer(TokenAtCaret().toStdString());
  if (LastOffer.empty()) {
    cancelList();
    return;
  }
  QStringList items;
  items.reserve(static_cast<int>(LastOffer.size()));
  for (const auto& item : LastOffer) {
    QString text = QString::fromStdString(item.Text);
    // The tag travels with the text as the item's mark.
    if (item.Tag > 0 && item.Tag <= kv::script::ctProcedure)
      text += QLatin1Char('?') + QString::number(item.Tag);
    items << text;
  }
  // The list keeps its own order: the order the declarations were made in.
  SendScintilla(SCI_AUTOCSETORDER, static_cast<unsigned long>(SC_ORDER_CUSTOM));
  showUserList(CompletionListId, items);
}

void TScriptEditor::InsertCompletion(const QString& offered) {
  const QString name =
      QString::fromStdString(kv::script::TCompletionList::NameOf(offered.toStdString()));
  if (name.isEmpty()) return;
  const QString token = TokenAtCaret();
  const int typed = static_cast<int>(token.size() - (token.lastIndexOf(QLatin1Char('.')) + 1));
  int line = 0, index = 0;
  getCursorPosition(&line, &index);
  beginUndoAction();
  setSelection(line, index - typed, line, index);
  replaceSelectedText(name);
  endUndoAction();
}

void TScriptEditor::MarkErrorLine(int line) {
  markerDeleteAll(ErrorMarker);
  markerDeleteAll(ErrorLineMarker);
  if (line < 0 || line >= lines()) return;
  markerAdd(line, ErrorMarker);
  markerAdd(line, ErrorLineMarker);
}

int TScriptEditor::ErrorLine() const {
  return const_cast<TScriptEditor*>(this)->markerFindNext(0, 1 << ErrorMarker);
}

void TScriptEditor::CharAdded(int ch) {
  if (ch == '(') {
    ShowParamHint();
    return;
  }
  const QChar c(ch);
  if (!IsTokenChar(c)) {
    if (isListActive()) cancelList();
    return;
  }
  const QString token = TokenAtCaret();
  const int lastPart = static_cast<int>(token.size() - (token.lastIndexOf(QLatin1Char('.')) + 1));
  // Not on a bare dot: "end." and "3.5" would bring up every item.
  if (lastPart >= CompletionThreshold)
    ShowCompletion();
  else if (isListActive())
    cancelList();
}

void TScriptEditor::ShowParamHint() {
  if (!Completion) return;
  int line = 0, index = 0;
  getCursorPosition(&line, &index);
  const QString lineText = text(line).left(std::max(0, index - 1)).trimmed();
  int start = static_cast<int>(lineText.size());
  while (start > 0 && (lineText[start - 1].isLetterOrNumber() || lineText[start - 1] == '_'))
    --start;
  const std::string hint = Completion->HintFor(lineText.mid(start).toStdString());
  if (hint.empty()) return;
  const QByteArray bytes = QString::fromStdString(hint).toUtf8();
  SendScintilla(SCI_CALLTIPSHOW, static_cast<unsigned long>(SendScintilla(SCI_GETCURRENTPOS)),
                bytes.constData());
}

void TScriptEditor::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space && event->modifiers() == Qt::ControlModifier) {
    ShowCompletion();
    return;
  }
  QsciScintilla::keyPressEvent(event);
}

void TScriptEditor::contextMenuEvent(QContextMenuEvent* event) {
  if (!FillContextMenu) {
    QsciScintilla::contextMenuEvent(event);
    return;
  }
  QMenu menu(this);
  FillContextMenu(menu);
  menu.exec(event->globalPos());
}

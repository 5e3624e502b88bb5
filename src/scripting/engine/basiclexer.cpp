#include "scripting/engine/basiclexer.h"

#include "scripting/engine/lexer.h"
#include "scripting/engine/textformat.h"
#include "scripting/engine/types.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace kv::script {

void TBasicLexer::Advance() {
  if (Src[Pos] == '\n') {
    ++Line;
    Col = 1;
  } else {
    ++Col;
  }
  ++Pos;
}

void TBasicLexer::SkipToLineEnd() {
  while (Pos < Src.size() && Src[Pos] != '\n')
    Advance();
}

std::vector<TCToken> TBasicLexer::Tokenize() {
  std::vector<TCToken> out;
  auto endLine = [&](int line, int col) {
    if (!out.empty() && out.back().Kind == TCTok::Punct && out.back().Text == "\n") return;
    TCToken t;
    t.Kind = TCTok::Punct;
    t.Text = "\n";
    t.Line = line;
    t.Col = col;
    out.push_back(t);
  };
  endLine(1, 1);
  for (;;) {
    char c = Peek();
    if (Pos >= Src.size()) {
      endLine(Line, Col);
      TCToken eof;
      eof.Line = Line;
      eof.Col = Col;
      out.push_back(eof);
      out.erase(out.begin()); // the leading separator only simplified the loop
      return out;
    }
    if (c == ' ' || c == '\t' || c == '\r' || c == '\f') {
      Advance();
      continue;
    }
    if (c == '_' && !std::isalnum(static_cast<unsigned char>(Peek(1))) && Peek(1) != '_') {
      // " _" at the end of a line joins the next line
      size_t p = Pos + 1;
      while (p < Src.size() && (Src[p] == ' ' || Src[p] == '\t' || Src[p] == '\r'))
        ++p;
      if (p >= Src.size() || Src[p] == '\n') {
        while (Pos < p)
          Advance();
        if (Pos < Src.size()) Advance();
        continue;
      }
    }
    if (c == '\'') {
      SkipToLineEnd();
      continue;
    }
    if (c == '\n' || c == ':') {
      endLine(Line, Col);
      Advance();
      continue;
    }
    TCToken tok;
    tok.Line = Line;
    tok.Col = Col;
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      tok.Kind = TCTok::Ident;
      while (std::isalnum(static_cast<unsigned char>(Peek())) || Peek() == '_') {
        tok.Text += Src[Pos];
        Advance();
      }
      if (Peek() == '$' || Peek() == '%') Advance(); // type marks: s$, n%
      if (SameText(tok.Text, "rem")) {
        SkipToLineEnd();
        continue;
      }
      out.push_back(tok);
      continue;
    }
    if (std::isdigit(static_cast<unsigned char>(c)) ||
        (c == '.' && std::isdigit(static_cast<unsigned char>(Peek(1)))) ||
        (c == '&' && (Peek(1) == 'H' || Peek(1) == 'h'))) {
      out.push_back(Number(tok));
      continue;
    }
    if (c == '"') {
      Advance();
      std::string s;
      for (;;) {
        if (Pos >= Src.size() || Src[Pos] == '\n')
          throw TSourceError{"Unterminated string", tok.Line, tok.Col};
        if (Src[Pos] == '"') {
          if (Peek(1) == '"') {
            s += '"';
            Advance();
            Advance();
            continue;
          }
          Advance();
          break;
        }
        s += Src[Pos];
        Advance();
      }
      tok.Kind = TCTok::Str;
      tok.Text = s;
      out.push_back(tok);
      continue;
    }
    static const char* const kTwo[] = {"<>", "<=", ">="};
    bool two = false;
    for (const char* p : kTwo)
      if (c == p[0] && Peek(1) == p[1]) {
        tok.Kind = TCTok::Punct;
        tok.Text = p;
        Advance();
        Advance();
        two = true;
        break;
      }
    if (two) {
      out.push_back(tok);
      continue;
    }
    static const std::string kSingles = "+-*/\\^&=<>(),.";
    if (kSingles.find(c) != std::string::npos) {
      tok.Kind = TCTok::Punct;
      tok.Text = std::string(1, c);
      Advance();
      out.push_back(tok);
      continue;
    }
    throw TSourceError{std::string("Illegal character '") + c + "'", Line, Col};
  }
}

TCToken TBasicLexer::Number(TCToken tok) {
  if (Peek() == '&') {
    Advance();
    Advance();
    uint64_t v = 0;
    int digits = 0;
    while (std::isxdigit(static_cast<unsigned char>(Peek()))) {
      char h = Peek();
      v = v * 16 +
          static_cast<uint64_t>(std::isdigit(static_cast<unsigned char>(h))
                                    ? h - '0'
                                    : std::tolower(static_cast<unsigned char>(h)) - 'a' + 10);
      if (++digits > 16) throw TSourceError{"Number too large", tok.Line, tok.Col};
      Advance();
    }
    if (!digits) throw TSourceError{"Hexadecimal digit expected", Line, Col};
    tok.Kind = TCTok::Int;
    tok.Int = static_cast<int64_t>(v);
    return tok;
  }
  size_t start = Pos;
  bool isFloat = false;
  while (std::isdigit(static_cast<unsigned char>(Peek())))
    Advance();
  if (Peek() == '.' && std::isdigit(static_cast<unsigned char>(Peek(1)))) {
    isFloat = true;
    Advance();
    while (std::isdigit(static_cast<unsigned char>(Peek())))
      Advance();
  }
  if ((Peek() == 'e' || Peek() == 'E') &&
      (std::isdigit(static_cast<unsigned char>(Peek(1))) ||
       ((Peek(1) == '+' || Peek(1) == '-') && std::isdigit(static_cast<unsigned char>(Peek(2)))))) {
    isFloat = true;
    Advance();
    if (Peek() == '+' || Peek() == '-') Advance();
    while (std::isdigit(static_cast<unsigned char>(Peek())))
      Advance();
  }
  std::string text = Src.substr(start, Pos - start);
  errno = 0;
  if (!isFloat) {
    unsigned long long v = std::strtoull(text.c_str(), nullptr, 10);
    if (errno != ERANGE && v <= 9223372036854775807ull) {
      tok.Kind = TCTok::Int;
      tok.Int = static_cast<int64_t>(v);
      return tok;
    }
  }
  tok.Kind = TCTok::Float;
  tok.Float = ReadDecimal(text);
  return tok;
}

} // namespace kv::script

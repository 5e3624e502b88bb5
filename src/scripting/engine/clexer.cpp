#include "scripting/engine/clexer.h"

#include "scripting/engine/ast.h"
#include "scripting/engine/lexer.h"
#include "scripting/engine/textformat.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace kv::script {

namespace {
// Longest first, so that ">>=" is not read as ">" ">=".
const char* const kPuncts[] = {">>>=", "===", "!==", "...", "<<=", ">>=", ">>>", "++", "--", "+=",
                               "-=",   "*=",  "/=",  "%=",  "&=",  "|=",  "^=", "&&", "||",
                               "==",   "!=",  "<=",  ">=",  "<<",  ">>",  "::", "->"};
constexpr const char* kSingles = "+-*/%=<>!&|^~?:;,.()[]{}";
} // namespace

void TCLexer::Advance() {
  if (Src[Pos] == '\n') {
    ++Line;
    Col = 1;
  } else {
    ++Col;
  }
  ++Pos;
}

void TCLexer::SkipSpaceAndComments() {
  for (;;) {
    char c = Peek();
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
      Advance();
    } else if (c == '/' && Peek(1) == '/') {
      while (Pos < Src.size() && Src[Pos] != '\n')
        Advance();
    } else if (c == '/' && Peek(1) == '*') {
      int line = Line, col = Col;
      Advance();
      Advance();
      while (Pos < Src.size() && !(Src[Pos] == '*' && Peek(1) == '/'))
        Advance();
      if (Pos >= Src.size()) throw TSourceError{"Unterminated comment", line, col};
      Advance();
      Advance();
    } else {
      return;
    }
  }
}

std::vector<TCToken> TCLexer::Tokenize() {
  std::vector<TCToken> out;
  for (;;) {
    SkipSpaceAndComments();
    TCToken t = Next();
    out.push_back(t);
    if (t.Kind == TCTok::Eof) return out;
  }
}

TCToken TCLexer::Next() {
  TCToken tok;
  tok.Line = Line;
  tok.Col = Col;
  if (Pos >= Src.size()) return tok;
  char c = Src[Pos];
  if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '$') {
    tok.Kind = TCTok::Ident;
    while (std::isalnum(static_cast<unsigned char>(Peek())) || Peek() == '_' || Peek() == '$') {
      tok.Text += Src[Pos];
      Advance();
    }
    return tok;
  }
  if (std::isdigit(static_cast<unsigned char>(c)) ||
      (c == '.' && std::isdigit(static_cast<unsigned char>(Peek(1)))))
    return Number(tok);
  if (c == '"' || c == '\'') return Quoted(tok);
  for (const char* p : kPuncts) {
    std::string s = p;
    if (Src.compare(Pos, s.size(), s) == 0) {
      tok.Kind = TCTok::Punct;
      tok.Text = s;
      for (size_t i = 0; i < s.size(); ++i)
        Advance();
      return tok;
    }
  }
  for (const char* q = kSingles; *q; ++q)
    if (*q == c) {
      tok.Kind = TCTok::Punct;
      tok.Text = std::string(1, c);
      Advance();
      return tok;
    }
  throw TSourceError{std::string("Illegal character '") + c + "'", Line, Col};
}

TCToken TCLexer::Number(TCToken tok) {
  size_t start = Pos;
  if (Peek() == '0' && (Peek(1) == 'x' || Peek(1) == 'X')) {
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
    // C++: a hexadecimal literal is unsigned when only the unsigned type of
    // its width holds it (0x80000000 is an unsigned int)
    if (QuoteChars && (v > INT64_MAX || (v > INT32_MAX && v <= UINT32_MAX)))
      tok.Suffix |= nfUnsignedLit;
    Suffixes(tok, false);
    return tok;
  }
  bool isFloat = false;
  while (std::isdigit(static_cast<unsigned char>(Peek())))
    Advance();
  if (Peek() == '.' && std::isdigit(static_cast<unsigned char>(Peek(1)))) {
    isFloat = true;
    Advance();
    while (std::isdigit(static_cast<unsigned char>(Peek())))
      Advance();
  } else if (Peek() == '.' && !std::isalpha(static_cast<unsigned char>(Peek(1)))) {
    isFloat = true; // "1." is a real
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
  if (isFloat) {
    tok.Kind = TCTok::Float;
    tok.Float = ReadDecimal(text);
  } else {
    errno = 0;
    unsigned long long v = std::strtoull(text.c_str(), nullptr, 10);
    if (QuoteChars && errno != ERANGE && v > 9223372036854775807ull) {
      // C++: too big for long long, so unsigned (as g++ takes it)
      tok.Kind = TCTok::Int;
      tok.Int = static_cast<int64_t>(v);
      tok.Suffix |= nfUnsignedLit | nfLongLit;
    } else if (errno == ERANGE || v > 9223372036854775807ull) {
      tok.Kind = TCTok::Float; // as a script of this kind reads a big number
      tok.Float = ReadDecimal(text);
    } else {
      tok.Kind = TCTok::Int;
      tok.Int = static_cast<int64_t>(v);
    }
  }
  Suffixes(tok, isFloat);
  return tok;
}

// 10L, 2u, 0xFFULL, 1.5f: suffixes of C literals
void TCLexer::Suffixes(TCToken& tok, bool isFloat) {
  while (Peek() == 'u' || Peek() == 'U' || Peek() == 'l' || Peek() == 'L' ||
         (isFloat && (Peek() == 'f' || Peek() == 'F'))) {
    if (Peek() == 'u' || Peek() == 'U') tok.Suffix |= nfUnsignedLit;
    if (Peek() == 'l' || Peek() == 'L') tok.Suffix |= nfLongLit;
    Advance();
  }
}

TCToken TCLexer::Quoted(TCToken tok) {
  char quote = Src[Pos];
  Advance();
  std::string s;
  for (;;) {
    if (Pos >= Src.size() || Src[Pos] == '\n')
      throw TSourceError{"Unterminated string", tok.Line, tok.Col};
    char c = Src[Pos];
    if (c == quote) {
      Advance();
      break;
    }
    if (c != '\\') {
      s += c;
      Advance();
      continue;
    }
    Advance();
    char e = Peek();
    Advance();
    switch (e) {
    case 'n':
      s += '\n';
      break;
    case 't':
      s += '\t';
      break;
    case 'r':
      s += '\r';
      break;
    case '0':
      s += '\0';
      break;
    case 'b':
      s += '\b';
      break;
    case 'f':
      s += '\f';
      break;
    case 'v':
      s += '\v';
      break;
    case 'x': {
      int v = 0, digits = 0;
      while (digits < 2 && std::isxdigit(static_cast<unsigned char>(Peek()))) {
        char h = Peek();
        v = v * 16 + (std::isdigit(static_cast<unsigned char>(h))
                          ? h - '0'
                          : std::tolower(static_cast<unsigned char>(h)) - 'a' + 10);
        ++digits;
        Advance();
      }
      if (!digits) throw TSourceError{"Hexadecimal digit expected", Line, Col};
      s += static_cast<char>(v);
      break;
    }
    case 'u': { // \uXXXX, written as UTF-8
      uint32_t v = 0;
      for (int digits = 0; digits < 4; ++digits) {
        char h = Peek();
        if (!std::isxdigit(static_cast<unsigned char>(h)))
          throw TSourceError{"Four hexadecimal digits expected", Line, Col};
        v = v * 16 +
            static_cast<uint32_t>(std::isdigit(static_cast<unsigned char>(h))
                                      ? h - '0'
                                      : std::tolower(static_cast<unsigned char>(h)) - 'a' + 10);
        Advance();
      }
      if (v < 0x80) {
        s += static_cast<char>(v);
      } else if (v < 0x800) {
        s += static_cast<char>(0xC0 | (v >> 6));
        s += static_cast<char>(0x80 | (v & 0x3F));
      } else {
        s += static_cast<char>(0xE0 | (v >> 12));
        s += static_cast<char>(0x80 | ((v >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (v & 0x3F));
      }
      break;
    }
    case '\0':
      throw TSourceError{"Unterminated string", tok.Line, tok.Col};
    default:
      s += e; // \\ \' \" and anything else stand for themselves
      break;
    }
  }
  if (quote == '\'' && QuoteChars) {
    if (s.size() != 1) throw TSourceError{"One character expected", tok.Line, tok.Col};
    tok.Kind = TCTok::Char;
  } else {
    tok.Kind = TCTok::Str;
  }
  tok.Text = s;
  return tok;
}

} // namespace kv::script

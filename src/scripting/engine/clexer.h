#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kv::script {

enum class TCTok { Eof, Ident, Int, Float, Str, Char, Punct };

struct TCToken {
  TCTok Kind = TCTok::Eof;
  std::string Text; // identifier, punctuation or the string's value
  int64_t Int = 0;
  double Float = 0;
  int Line = 1, Col = 1;
  int Suffix = 0; // of an integer: nfLongLit, nfUnsignedLit
};

// Tokens of the C-like dialects (JScript, C++Script): case-sensitive words,
// "//" and "/* */" comments, escapes in strings, the C operators.
class TCLexer {
public:
  // singleQuoteChars: 'a' is a character (C++), else a string (JScript).
  TCLexer(const std::string& src, bool singleQuoteChars) : Src(src), QuoteChars(singleQuoteChars) {}
  // Throws TSourceError on a bad character, an open comment or an open string.
  std::vector<TCToken> Tokenize();

private:
  const std::string& Src;
  bool QuoteChars;
  size_t Pos = 0;
  int Line = 1, Col = 1;

  char Peek(size_t ahead = 0) const { return Pos + ahead < Src.size() ? Src[Pos + ahead] : '\0'; }
  void Advance();
  void SkipSpaceAndComments();
  TCToken Next();
  TCToken Number(TCToken tok);
  void Suffixes(TCToken& tok, bool isFloat);
  TCToken Quoted(TCToken tok);
};

} // namespace kv::script

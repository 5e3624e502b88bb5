#pragma once
#include "scripting/engine/clexer.h"

#include <string>
#include <vector>

namespace kv::script {

// Tokens of BasicScript. A line end (or ':') is a token of its own, "\n";
// "'" and REM start comments, " _" continues a line, "" is a quote inside
// a string, &H starts a hexadecimal number.
class TBasicLexer {
public:
  explicit TBasicLexer(const std::string& src) : Src(src) {}
  // Throws TSourceError on a bad character or an open string.
  std::vector<TCToken> Tokenize();

private:
  const std::string& Src;
  size_t Pos = 0;
  int Line = 1, Col = 1;

  char Peek(size_t ahead = 0) const { return Pos + ahead < Src.size() ? Src[Pos + ahead] : '\0'; }
  void Advance();
  void SkipToLineEnd();
  TCToken Number(TCToken tok);
};

} // namespace kv::script

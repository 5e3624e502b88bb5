#pragma once
#include "scripting/engine/cparser.h"

namespace kv::script {

// The dialect's reserved words: what the parser reads, and what the editor highlights.
const std::vector<std::string>& CppKeywords();

// Front end of C++Script: typed declarations (int, double, bool, string,
// variant, char and the program's classes), functions, and a final
// "{ ... }" block as the main program; the C statements and operators.
class TCppParser : public TCParserBase {
public:
  explicit TCppParser(const std::string& src) : TCParserBase(src, true) {}
  TNodePtr ParseProgram();

private:
  TNodePtr DialectStatement() override;
  TNodePtr ForInit() override;
  TOper SlashOper() const override { return TOper::Quot; }
  bool IsReserved(const std::string& word) const override;
  bool AtDeclaration() const; // a type followed by a name
  TNodePtr TypeName();        // the type word(s) as the tree names them
  // int a = 1, b[10]; const int N = 3; declares and returns the assignments
  TNodePtr Declaration(bool global, TNode* globalInits);
  void Function(TNodePtr resultType, const std::string& name, const TCToken& at);
  void CatchVariable(TNode& handler) override; // (e), (Exception e) or (EClass e)
  TNodePtr DialectPrimary() override;          // casts: (int)x, int(x), string(s)
  bool IsTypeWord(const TCToken& t) const;
};

} // namespace kv::script

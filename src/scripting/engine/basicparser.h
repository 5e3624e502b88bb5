#pragma once
#include "scripting/engine/cparser.h"

#include <set>

namespace kv::script {

// The dialect's reserved words in lower case: what the parser reads, and
// what the editor highlights.
const std::vector<std::string>& BasicKeywords();

// Front end of BasicScript: Dim, Sub and Function, If/ElseIf/Else/End If and
// the one-line If, For/Next with Step, While/Wend, Do/Loop with While or
// Until, Select Case, Try/Catch/Finally. Words ignore case; a statement ends
// at the line end or ':'.
class TBasicParser : public TCParserBase {
public:
  explicit TBasicParser(const std::string& src);
  TNodePtr ParseProgram();

private:
  std::vector<std::set<std::string>> ArrayNames; // per routine, lower case
  int Hidden = 0;                                // helper variables made so far
  std::string Function;                          // the function being read: its result

  bool IsKw(const char* word) const;
  bool IsKw2(const char* first, const char* second) const; // "End If"
  bool AcceptKw(const char* word);
  void ExpectKw(const char* word);
  bool AtLineEnd() const;
  void ExpectLineEnd();
  void SkipLineEnds();
  TOper SlashOper() const override { return TOper::Div; }
  bool IsReserved(const std::string& word) const override;
  bool IsArray(const std::string& name) const;
  std::string HiddenVar(const TCToken& at); // a Variant only the tree can name
  TNodePtr NameNode(const std::string& name, const TCToken& at) const;

  TNodePtr StatementList(const std::vector<const char*>& stops);
  bool AtStop(const std::vector<const char*>& stops) const;
  TNodePtr BasicStatement();
  TNodePtr DimStmt();
  TNodePtr ConstStmt();
  TNodePtr TypeClause(); // "As Integer", or Variant without one
  void Routine(bool isFunction);
  TNodePtr IfStmt();
  TNodePtr ForStmt();
  TNodePtr WhileStmt();
  TNodePtr DoStmt();
  TNodePtr SelectStmt();
  TNodePtr TryStmt();
  TNodePtr AssignOrCall();

  TNodePtr BExpr();
  TNodePtr OrLevel();
  TNodePtr AndLevel();
  TNodePtr NotLevel();
  TNodePtr Comparison();
  TNodePtr ConcatLevel();
  TNodePtr AddLevel();
  TNodePtr ModLevel();
  TNodePtr IntDivLevel();
  TNodePtr MulLevel();
  TNodePtr UnaryLevel();
  TNodePtr Primary();
  TNodePtr Designator();
};

} // namespace kv::script

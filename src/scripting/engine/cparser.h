#pragma once
#include "scripting/engine/ast.h"
#include "scripting/engine/clexer.h"

#include <map>
#include <string>
#include <vector>

namespace kv::script {

// The words both C-like dialects reserve (statements and literals).
const std::vector<std::string>& CStatementWords();

// What the C-like front ends (JScript, C++Script) share: expressions with
// the C operators and their precedence, and the C statements. Declarations
// are the dialect's; a routine's variables are gathered at its head, as the
// shared tree declares them.
class TCParserBase {
public:
  TCParserBase(const std::string& src, bool singleQuoteChars);
  virtual ~TCParserBase() = default;

protected:
  explicit TCParserBase(std::vector<TCToken> tokens) : Toks(std::move(tokens)) {}

  std::vector<TCToken> Toks;
  size_t P = 0;
  int Depth = 0;

  // One routine (or the main program) being read.
  struct TScope {
    std::vector<TNodePtr> Vars, Procs;
    std::map<std::string, std::string> Types; // variable name -> its type's text
  };
  std::vector<TScope> Scopes;

  const TCToken& Cur() const { return Toks[P]; }
  const TCToken& Ahead(size_t n = 1) const {
    return Toks[P + n < Toks.size() ? P + n : Toks.size() - 1];
  }
  bool Is(const char* punct) const { return Cur().Kind == TCTok::Punct && Cur().Text == punct; }
  bool IsWord(const char* word) const { return Cur().Kind == TCTok::Ident && Cur().Text == word; }
  bool Accept(const char* punct);
  bool AcceptWord(const char* word);
  void Expect(const char* punct);
  void ExpectWord(const char* word);
  std::string ExpectIdent();
  [[noreturn]] void Fail(const std::string& text) const;
  std::string Found() const;
  TNodePtr Make(TNodeKind kind) const;
  TNodePtr MakeName(const std::string& name) const;

  // Declares a variable of the current routine once; the same name again
  // with another type is an error.
  void DeclareVar(const std::string& name, TNodePtr type, const TCToken& at);
  // Makes the block of the current routine: its variables, its routines
  // (each announced first, so that any may call any), then the body.
  TNodePtr CloseScope(TNodePtr body);
  virtual bool IsReserved(const std::string& word) const;

  // statements
  TNodePtr Statement();
  virtual TNodePtr DialectStatement() { return nullptr; } // declarations
  TNodePtr BlockStmt();
  TNodePtr SimpleStatement(); // assignment, ++/--, call: for headers too
  TNodePtr IfStmt();
  TNodePtr WhileStmt();
  TNodePtr DoStmt();
  TNodePtr ForStmt();
  virtual TNodePtr ForInit() { return SimpleStatement(); }
  TNodePtr SwitchStmt();
  TNodePtr TryStmt();
  TNodePtr ThrowStmt();
  virtual void CatchVariable(TNode& handler); // "(e)" after catch
  TNodePtr ReturnStmt();
  void EndStatement();

  // expressions
  TNodePtr Expr();
  TNodePtr Conditional();
  TNodePtr BinaryLevel(int level);
  TNodePtr UnaryExpr();
  TNodePtr Postfix(TNodePtr n);
  TNodePtr PrimaryExpr();
  virtual TNodePtr DialectPrimary() { return nullptr; }
  virtual TOper SlashOper() const = 0;
  TNodePtr NewExpr(); // new Class(args)
  void Args(TNode& call, const char* close);
};

} // namespace kv::script

#include "scripting/engine/cparser.h"

#include "scripting/engine/lexer.h"

#include <set>

namespace kv::script {

namespace {
constexpr int kMaxDepth = 200;  // nesting bound against stack exhaustion
constexpr int kMaxChain = 1000; // operators of one chain, selectors of one designator

struct TDepthGuard {
  int& D;
  TDepthGuard(int& d, const TCToken& at) : D(d) {
    if (++D > kMaxDepth) throw TSourceError{"Nesting too deep", at.Line, at.Col};
  }
  ~TDepthGuard() { --D; }
};

struct TBinOp {
  const char* Spelling;
  TOper Op;
};

// Lowest precedence first; the multiplicative level takes the dialect's "/".
const std::vector<std::vector<TBinOp>>& Levels() {
  static const std::vector<std::vector<TBinOp>> levels = {
      {{"||", TOper::LogOr}},
      {{"&&", TOper::LogAnd}},
      {{"|", TOper::Or}},
      {{"^", TOper::Xor}},
      {{"&", TOper::And}},
      {{"===", TOper::StrictEq}, {"!==", TOper::StrictNe}, {"==", TOper::Eq}, {"!=", TOper::Ne}},
      {{"<", TOper::Lt}, {"<=", TOper::Le}, {">", TOper::Gt}, {">=", TOper::Ge}},
      {{"<<", TOper::Shl}, {">>", TOper::Shr}, {">>>", TOper::UShr}},
      {{"+", TOper::Add}, {"-", TOper::Sub}},
      {{"*", TOper::Mul}, {"/", TOper::Div}, {"%", TOper::Mod}}};
  return levels;
}

TNodePtr Binary(TOper op, TNodePtr l, TNodePtr r, int line, int col) {
  auto b = std::make_unique<TNode>(TNodeKind::Binary, line, col);
  b->Op = op;
  b->Kids.push_back(std::move(l));
  b->Kids.push_back(std::move(r));
  return b;
}
} // namespace

TCParserBase::TCParserBase(const std::string& src, bool singleQuoteChars) {
  Toks = TCLexer(src, singleQuoteChars).Tokenize();
}

bool TCParserBase::Accept(const char* punct) {
  if (!Is(punct)) return false;
  ++P;
  return true;
}

bool TCParserBase::AcceptWord(const char* word) {
  if (!IsWord(word)) return false;
  ++P;
  return true;
}

std::string TCParserBase::Found() const {
  switch (Cur().Kind) {
  case TCTok::Eof:
    return "end of file";
  case TCTok::Int:
  case TCTok::Float:
    return "number";
  case TCTok::Str:
  case TCTok::Char:
    return "string";
  default:
    return Cur().Text == "\n" ? "end of line" : "'" + Cur().Text + "'";
  }
}

void TCParserBase::Expect(const char* punct) {
  if (!Accept(punct)) Fail(std::string("'") + punct + "' expected but " + Found() + " found");
}

void TCParserBase::ExpectWord(const char* word) {
  if (!AcceptWord(word)) Fail(std::string("'") + word + "' expected but " + Found() + " found");
}

std::string TCParserBase::ExpectIdent() {
  if (Cur().Kind != TCTok::Ident || IsReserved(Cur().Text))
    Fail("Identifier expected but " + Found() + " found");
  return Toks[P++].Text;
}

const std::vector<std::string>& CStatementWords() {
  static const std::vector<std::string> words = {
      "break", "case", "catch", "continue", "default", "do",    "else", "false", "finally", "for",
      "if",    "new",  "null",  "return",   "switch",  "throw", "true", "try",   "while"};
  return words;
}

bool TCParserBase::IsReserved(const std::string& word) const {
  static const std::set<std::string> words(CStatementWords().begin(), CStatementWords().end());
  return words.count(word) != 0;
}

void TCParserBase::Fail(const std::string& text) const {
  throw TSourceError{text, Cur().Line, Cur().Col};
}

TNodePtr TCParserBase::Make(TNodeKind kind) const {
  return std::make_unique<TNode>(kind, Cur().Line, Cur().Col);
}

TNodePtr TCParserBase::MakeName(const std::string& name) const {
  auto n = Make(TNodeKind::Name);
  n->Name = name;
  return n;
}

void TCParserBase::DeclareVar(const std::string& name, TNodePtr type, const TCToken& at) {
  TScope& s = Scopes.back();
  std::string text = type->Kind == TNodeKind::TypeName ? type->Name : "#" + std::to_string(P);
  auto it = s.Types.find(name);
  if (it != s.Types.end()) {
    if (it->second != text)
      throw TSourceError{"Duplicate identifier '" + name + "'", at.Line, at.Col};
    return;
  }
  s.Types[name] = text;
  auto v = std::make_unique<TNode>(TNodeKind::VarDecl, at.Line, at.Col);
  v->Names.push_back(name);
  v->Kids.push_back(std::move(type));
  s.Vars.push_back(std::move(v));
}

TNodePtr TCParserBase::CloseScope(TNodePtr body) {
  TScope s = std::move(Scopes.back());
  Scopes.pop_back();
  auto block = std::make_unique<TNode>(TNodeKind::Block, body->Line, body->Col);
  for (auto& v : s.Vars)
    block->Kids.push_back(std::move(v));
  for (auto& p : s.Procs) {
    auto fwd = std::make_unique<TNode>(TNodeKind::ProcDecl, p->Line, p->Col);
    fwd->Name = p->Name;
    fwd->Flags = nfForward;
    fwd->Kids.push_back(CloneNode(*p->Kids[0]));
    block->Kids.push_back(std::move(fwd));
  }
  for (auto& p : s.Procs)
    block->Kids.push_back(std::move(p));
  block->Kids.push_back(std::move(body));
  return block;
}

// --- statements ---

void TCParserBase::EndStatement() {
  if (Accept(";")) return;
  // a line break or a closing brace ends a statement too
  if (Is("}") || Cur().Kind == TCTok::Eof || (P > 0 && Toks[P - 1].Line < Cur().Line)) return;
  Fail("';' expected but " + Found() + " found");
}

TNodePtr TCParserBase::Statement() {
  TDepthGuard guard(Depth, Cur());
  if (Is("{")) return BlockStmt();
  if (Is(";")) {
    auto e = Make(TNodeKind::Empty);
    ++P;
    return e;
  }
  if (Cur().Kind == TCTok::Ident) {
    const std::string& w = Cur().Text;
    if (w == "if") return IfStmt();
    if (w == "while") return WhileStmt();
    if (w == "do") return DoStmt();
    if (w == "for") return ForStmt();
    if (w == "switch") return SwitchStmt();
    if (w == "try") return TryStmt();
    if (w == "throw") return ThrowStmt();
    if (w == "return") return ReturnStmt();
    if (w == "break" || w == "continue") {
      auto s = Make(w == "break" ? TNodeKind::Break : TNodeKind::Continue);
      ++P;
      EndStatement();
      return s;
    }
  }
  if (TNodePtr d = DialectStatement()) return d;
  auto s = SimpleStatement();
  EndStatement();
  return s;
}

TNodePtr TCParserBase::BlockStmt() {
  auto c = Make(TNodeKind::Compound);
  Expect("{");
  while (!Is("}")) {
    if (Cur().Kind == TCTok::Eof) Fail("'}' expected but end of file found");
    c->Kids.push_back(Statement());
  }
  ++P;
  return c;
}

TNodePtr TCParserBase::SimpleStatement() {
  const TCToken at = Cur();
  if (Is("++") || Is("--")) {
    TOper op = Is("++") ? TOper::Add : TOper::Sub;
    ++P;
    auto target = UnaryExpr();
    auto s = std::make_unique<TNode>(TNodeKind::Assign, at.Line, at.Col);
    auto one = std::make_unique<TNode>(TNodeKind::IntLit, at.Line, at.Col);
    one->Int = 1;
    auto copy = CloneNode(*target);
    s->Kids.push_back(std::move(target));
    s->Kids.push_back(Binary(op, std::move(copy), std::move(one), at.Line, at.Col));
    return s;
  }
  auto target = Postfix(PrimaryExpr());
  static const TBinOp kAssignOps[] = {{"+=", TOper::Add}, {"-=", TOper::Sub}, {"*=", TOper::Mul},
                                      {"/=", TOper::Div}, {"%=", TOper::Mod}, {"&=", TOper::And},
                                      {"|=", TOper::Or},  {"^=", TOper::Xor}, {"<<=", TOper::Shl},
                                      {">>=", TOper::Shr}, {">>>=", TOper::UShr}};
  if (Is("=")) {
    auto s = std::make_unique<TNode>(TNodeKind::Assign, target->Line, target->Col);
    ++P;
    s->Kids.push_back(std::move(target));
    s->Kids.push_back(Expr());
    return s;
  }
  for (auto& a : kAssignOps)
    if (Is(a.Spelling)) {
      const TCToken opAt = Cur();
      ++P;
      TOper op = a.Op == TOper::Div ? SlashOper() : a.Op;
      auto s = std::make_unique<TNode>(TNodeKind::Assign, target->Line, target->Col);
      auto copy = CloneNode(*target);
      s->Kids.push_back(std::move(target));
      s->Kids.push_back(Binary(op, std::move(copy), Expr(), opAt.Line, opAt.Col));
      return s;
    }
  if (Is("++") || Is("--")) {
    TOper op = Is("++") ? TOper::Add : TOper::Sub;
    const TCToken opAt = Cur();
    ++P;
    auto s = std::make_unique<TNode>(TNodeKind::Assign, target->Line, target->Col);
    auto one = std::make_unique<TNode>(TNodeKind::IntLit, opAt.Line, opAt.Col);
    one->Int = 1;
    auto copy = CloneNode(*target);
    s->Kids.push_back(std::move(target));
    s->Kids.push_back(Binary(op, std::move(copy), std::move(one), opAt.Line, opAt.Col));
    return s;
  }
  if (target->Kind != TNodeKind::Call && target->Kind != TNodeKind::Name &&
      target->Kind != TNodeKind::Member)
    throw TSourceError{"Statement expected", target->Line, target->Col};
  auto s = std::make_unique<TNode>(TNodeKind::CallStmt, target->Line, target->Col);
  s->Kids.push_back(std::move(target));
  return s;
}

TNodePtr TCParserBase::IfStmt() {
  auto s = Make(TNodeKind::If);
  ++P;
  Expect("(");
  s->Kids.push_back(Expr());
  Expect(")");
  s->Kids.push_back(Statement());
  if (AcceptWord("else")) s->Kids.push_back(Statement());
  return s;
}

TNodePtr TCParserBase::WhileStmt() {
  auto s = Make(TNodeKind::While);
  ++P;
  Expect("(");
  s->Kids.push_back(Expr());
  Expect(")");
  s->Kids.push_back(Statement());
  return s;
}

TNodePtr TCParserBase::DoStmt() {
  auto s = Make(TNodeKind::Repeat);
  s->Flags |= nfWhileTrue;
  ++P;
  auto body = Make(TNodeKind::Compound);
  body->Kids.push_back(Statement());
  ExpectWord("while");
  Expect("(");
  s->Kids.push_back(Expr());
  Expect(")");
  EndStatement();
  s->Kids.push_back(std::move(body));
  return s;
}

// for (init; condition; step) body: the init, then a loop whose step runs
// before each new test (continue goes to the step).
TNodePtr TCParserBase::ForStmt() {
  auto outer = Make(TNodeKind::Compound);
  auto loop = Make(TNodeKind::While);
  ++P;
  Expect("(");
  if (!Is(";")) {
    outer->Kids.push_back(ForInit());
    while (Accept(",")) // for (i = 0, j = n; ...)
      outer->Kids.push_back(SimpleStatement());
  }
  Expect(";");
  if (Is(";"))
    loop->Kids.push_back(MakeName("True"));
  else
    loop->Kids.push_back(Expr());
  Expect(";");
  auto step = Make(TNodeKind::Compound);
  if (!Is(")")) {
    do
      step->Kids.push_back(SimpleStatement());
    while (Accept(","));
  }
  Expect(")");
  loop->Kids.push_back(Statement());
  loop->Kids.push_back(std::move(step));
  outer->Kids.push_back(std::move(loop));
  return outer;
}

TNodePtr TCParserBase::SwitchStmt() {
  auto s = Make(TNodeKind::Switch);
  ++P;
  Expect("(");
  s->Kids.push_back(Expr());
  Expect(")");
  Expect("{");
  bool seenDefault = false;
  while (!Accept("}")) {
    auto arm = Make(TNodeKind::SwitchArm);
    if (AcceptWord("case")) {
      arm->Kids.push_back(Expr());
    } else if (IsWord("default")) {
      if (seenDefault) Fail("Duplicate default");
      seenDefault = true;
      ++P;
      arm->Flags |= nfDefault;
    } else {
      Fail("'case' expected but " + Found() + " found");
    }
    Expect(":");
    auto body = Make(TNodeKind::Compound);
    while (!IsWord("case") && !IsWord("default") && !Is("}")) {
      if (Cur().Kind == TCTok::Eof) Fail("'}' expected but end of file found");
      body->Kids.push_back(Statement());
    }
    arm->Aux = std::move(body);
    s->Kids.push_back(std::move(arm));
  }
  return s;
}

// catch (e): e is whatever was thrown
void TCParserBase::CatchVariable(TNode& handler) {
  handler.Name = ExpectIdent();
}

TNodePtr TCParserBase::TryStmt() {
  const TCToken at = Cur();
  ++P;
  TNodePtr body = BlockStmt();
  TNodePtr result;
  if (IsWord("catch")) {
    // catch clauses are tried in order
    auto handlers = Make(TNodeKind::ExceptBlock);
    while (AcceptWord("catch")) {
      if (Accept("(")) {
        auto h = Make(TNodeKind::OnHandler);
        CatchVariable(*h);
        Expect(")");
        h->Kids.push_back(BlockStmt());
        const bool takesAll = h->Str.empty() && !h->Aux;
        handlers->Kids.push_back(std::move(h));
        if (takesAll) break;
      } else {
        handlers->Aux = BlockStmt();
        handlers->Flags |= handlers->Kids.empty() ? nfPlainExcept : nfHasElse;
        break;
      }
    }
    if (IsWord("catch")) Fail("A catch that takes everything must be the last one");
    result = std::make_unique<TNode>(TNodeKind::TryExcept, at.Line, at.Col);
    result->Kids.push_back(std::move(body));
    result->Kids.push_back(std::move(handlers));
  }
  if (AcceptWord("finally")) {
    auto protectedPart = std::make_unique<TNode>(TNodeKind::Compound, at.Line, at.Col);
    protectedPart->Kids.push_back(result ? std::move(result) : std::move(body));
    result = std::make_unique<TNode>(TNodeKind::TryFinally, at.Line, at.Col);
    result->Kids.push_back(std::move(protectedPart));
    result->Kids.push_back(BlockStmt());
  }
  if (!result) Fail("'catch' or 'finally' expected but " + Found() + " found");
  return result;
}

// throw value raises that value (an exception object, or any value the
// catch gets back as it was); a bare throw re-raises the one being handled.
TNodePtr TCParserBase::ThrowStmt() {
  auto s = Make(TNodeKind::Raise);
  ++P;
  if (!Is(";") && !Is("}") && Cur().Kind != TCTok::Eof) s->Kids.push_back(Expr());
  EndStatement();
  return s;
}

TNodePtr TCParserBase::ReturnStmt() {
  auto s = Make(TNodeKind::Exit);
  const int line = Cur().Line;
  ++P;
  if (!Is(";") && !Is("}") && Cur().Kind != TCTok::Eof && Cur().Line == line)
    s->Kids.push_back(Expr());
  EndStatement();
  return s;
}

// --- expressions ---

TNodePtr TCParserBase::Expr() {
  TDepthGuard guard(Depth, Cur());
  return Conditional();
}

TNodePtr TCParserBase::Conditional() {
  auto c = BinaryLevel(0);
  if (!Is("?")) return c;
  auto n = Make(TNodeKind::Cond);
  ++P;
  n->Line = c->Line;
  n->Col = c->Col;
  n->Kids.push_back(std::move(c));
  n->Kids.push_back(Expr());
  Expect(":");
  n->Kids.push_back(Expr());
  return n;
}

TNodePtr TCParserBase::BinaryLevel(int level) {
  const auto& levels = Levels();
  if (level >= static_cast<int>(levels.size())) return UnaryExpr();
  auto left = BinaryLevel(level + 1);
  for (int chain = 0;; ++chain) {
    if (chain > kMaxChain) Fail("Expression too complex");
    const TBinOp* found = nullptr;
    if (Cur().Kind == TCTok::Punct)
      for (auto& op : levels[static_cast<size_t>(level)])
        if (Cur().Text == op.Spelling) found = &op;
    if (!found) return left;
    const TCToken at = Cur();
    ++P;
    TOper op = found->Op == TOper::Div ? SlashOper() : found->Op;
    left = Binary(op, std::move(left), BinaryLevel(level + 1), at.Line, at.Col);
  }
}

TNodePtr TCParserBase::UnaryExpr() {
  TDepthGuard guard(Depth, Cur());
  TOper op = TOper::None;
  if (Is("!"))
    op = TOper::LogNot;
  else if (Is("-"))
    op = TOper::Neg;
  else if (Is("+"))
    op = TOper::Pos;
  else if (Is("~"))
    op = TOper::Not;
  else if (Is("++") || Is("--"))
    Fail("'" + Cur().Text + "' is only allowed as a statement");
  if (op == TOper::None) {
    auto n = Postfix(PrimaryExpr());
    if (Is("++") || Is("--")) Fail("'" + Cur().Text + "' is only allowed as a statement");
    return n;
  }
  auto u = Make(TNodeKind::Unary);
  u->Op = op;
  ++P;
  u->Kids.push_back(UnaryExpr());
  return u;
}

TNodePtr TCParserBase::Postfix(TNodePtr n) {
  for (int chain = 0;; ++chain) {
    if (chain > kMaxChain) Fail("Expression too complex");
    if (Is(".")) {
      ++P;
      auto m = Make(TNodeKind::Member);
      m->Name = ExpectIdent();
      m->Kids.push_back(std::move(n));
      n = std::move(m);
    } else if (Is("[")) {
      auto ix = std::make_unique<TNode>(TNodeKind::Index, n->Line, n->Col);
      ++P;
      ix->Kids.push_back(std::move(n));
      ix->Kids.push_back(Expr());
      Expect("]");
      n = std::move(ix);
    } else if (Is("(")) {
      auto c = std::make_unique<TNode>(TNodeKind::Call, n->Line, n->Col);
      ++P;
      c->Kids.push_back(std::move(n));
      Args(*c, ")");
      n = std::move(c);
    } else {
      return n;
    }
  }
}

void TCParserBase::Args(TNode& call, const char* close) {
  if (Accept(close)) return;
  do
    call.Kids.push_back(Expr());
  while (Accept(","));
  Expect(close);
}

TNodePtr TCParserBase::NewExpr() {
  const TCToken at = Cur();
  ExpectWord("new");
  std::string cls = ExpectIdent();
  if (cls == "Error") cls = "Exception"; // the script's own error objects
  auto create = std::make_unique<TNode>(TNodeKind::Member, at.Line, at.Col);
  create->Name = "Create";
  create->Kids.push_back(std::make_unique<TNode>(TNodeKind::Name, at.Line, at.Col));
  create->Kids[0]->Name = cls;
  auto call = std::make_unique<TNode>(TNodeKind::Call, at.Line, at.Col);
  call->Kids.push_back(std::move(create));
  if (Accept("(")) Args(*call, ")");
  return call;
}

TNodePtr TCParserBase::PrimaryExpr() {
  if (TNodePtr d = DialectPrimary()) return d;
  const TCToken& t = Cur();
  switch (t.Kind) {
  case TCTok::Int: {
    auto n = Make(TNodeKind::IntLit);
    n->Int = t.Int;
    n->Flags = t.Suffix;
    ++P;
    return n;
  }
  case TCTok::Float: {
    auto n = Make(TNodeKind::FloatLit);
    n->Float = t.Float;
    ++P;
    return n;
  }
  case TCTok::Str:
  case TCTok::Char: {
    auto n = Make(TNodeKind::StrLit);
    n->Str = t.Text;
    ++P;
    return n;
  }
  case TCTok::Punct:
    if (t.Text == "(") {
      ++P;
      auto e = Expr();
      Expect(")");
      return e;
    }
    break;
  case TCTok::Ident:
    if (t.Text == "true" || t.Text == "false") {
      auto n = MakeName(t.Text == "true" ? "True" : "False");
      ++P;
      return n;
    }
    if (t.Text == "null") {
      auto n = Make(TNodeKind::NilLit);
      ++P;
      return n;
    }
    if (t.Text == "new") return NewExpr();
    {
      auto n = MakeName("");
      n->Name = ExpectIdent();
      return n;
    }
  case TCTok::Eof:
    break;
  }
  Fail("Expression expected but " + Found() + " found");
}

} // namespace kv::script

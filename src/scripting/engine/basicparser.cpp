#include "scripting/engine/basicparser.h"

#include "scripting/engine/basiclexer.h"
#include "scripting/engine/lexer.h"
#include "scripting/engine/types.h"

namespace kv::script {

namespace {
constexpr int kMaxDepth = 200; // nesting bound against stack exhaustion

struct TDepthGuard {
  int& D;
  TDepthGuard(int& d, const TCToken& at) : D(d) {
    if (++D > kMaxDepth) throw TSourceError{"Nesting too deep", at.Line, at.Col};
  }
  ~TDepthGuard() { --D; }
};

TNodePtr Bin(TOper op, TNodePtr l, TNodePtr r, int line, int col) {
  auto b = std::make_unique<TNode>(TNodeKind::Binary, line, col);
  b->Op = op;
  b->Kids.push_back(std::move(l));
  b->Kids.push_back(std::move(r));
  return b;
}

TNodePtr AssignNode(TNodePtr target, TNodePtr value) {
  auto a = std::make_unique<TNode>(TNodeKind::Assign, target->Line, target->Col);
  a->Kids.push_back(std::move(target));
  a->Kids.push_back(std::move(value));
  return a;
}

// The type names of the dialect that the shared tree spells otherwise.
std::string TypeAlias(const std::string& name) {
  if (SameText(name, "Long")) return "Int64";
  if (SameText(name, "Short")) return "SmallInt";
  if (SameText(name, "Single")) return "Double";
  if (SameText(name, "Object")) return "Variant";
  return name;
}
} // namespace

TBasicParser::TBasicParser(const std::string& src) : TCParserBase(TBasicLexer(src).Tokenize()) {}

bool TBasicParser::IsKw(const char* word) const {
  return Cur().Kind == TCTok::Ident && SameText(Cur().Text, word);
}

bool TBasicParser::IsKw2(const char* first, const char* second) const {
  return IsKw(first) && Ahead().Kind == TCTok::Ident && SameText(Ahead().Text, second);
}

bool TBasicParser::AcceptKw(const char* word) {
  if (!IsKw(word)) return false;
  ++P;
  return true;
}

void TBasicParser::ExpectKw(const char* word) {
  if (!AcceptKw(word)) Fail(std::string("'") + word + "' expected but " + Found() + " found");
}

bool TBasicParser::AtLineEnd() const {
  return Is("\n") || Cur().Kind == TCTok::Eof;
}

void TBasicParser::ExpectLineEnd() {
  if (Accept("\n") || Cur().Kind == TCTok::Eof) return;
  Fail("End of statement expected but " + Found() + " found");
}

void TBasicParser::SkipLineEnds() {
  while (Accept("\n")) {
  }
}

const std::vector<std::string>& BasicKeywords() {
  static const std::vector<std::string> words = {
      "and",     "andalso",  "as",     "byref",  "byval",  "call", "case",  "catch", "const",
      "dim",     "do",       "each",   "else",   "elseif", "end",  "exit",  "false", "finally",
      "for",     "function", "if",     "is",     "loop",   "mod",  "new",   "next",  "not",
      "nothing", "or",       "orelse", "return", "select", "set",  "step",  "sub",   "then",
      "throw",   "to",       "true",   "try",    "until",  "wend", "while", "xor",   "continue"};
  return words;
}

bool TBasicParser::IsReserved(const std::string& word) const {
  for (const std::string& w : BasicKeywords())
    if (SameText(word, w)) return true;
  return false;
}

bool TBasicParser::IsArray(const std::string& name) const {
  std::string key = Lower(name);
  return ArrayNames.back().count(key) || ArrayNames.front().count(key);
}

std::string TBasicParser::HiddenVar(const TCToken& at) {
  std::string name = "#" + std::to_string(++Hidden);
  auto t = std::make_unique<TNode>(TNodeKind::TypeName, at.Line, at.Col);
  t->Name = "Variant";
  DeclareVar(name, std::move(t), at);
  return name;
}

TNodePtr TBasicParser::NameNode(const std::string& name, const TCToken& at) const {
  auto n = std::make_unique<TNode>(TNodeKind::Name, at.Line, at.Col);
  n->Name = name;
  return n;
}

TNodePtr TBasicParser::ParseProgram() {
  auto prog = Make(TNodeKind::Program);
  Scopes.emplace_back();
  ArrayNames.emplace_back();
  auto body = Make(TNodeKind::Compound);
  for (;;) {
    SkipLineEnds();
    if (Cur().Kind == TCTok::Eof) break;
    if (IsKw("sub") || IsKw("function")) {
      Routine(IsKw("function"));
    } else {
      body->Kids.push_back(BasicStatement());
    }
    ExpectLineEnd();
  }
  prog->Kids.push_back(CloseScope(std::move(body)));
  return prog;
}

bool TBasicParser::AtStop(const std::vector<const char*>& stops) const {
  for (const char* s : stops) {
    std::string stop = s;
    size_t space = stop.find(' ');
    if (space == std::string::npos) {
      if (IsKw(s)) return true;
    } else if (IsKw2(stop.substr(0, space).c_str(), stop.substr(space + 1).c_str())) {
      return true;
    }
  }
  return false;
}

TNodePtr TBasicParser::StatementList(const std::vector<const char*>& stops) {
  auto c = Make(TNodeKind::Compound);
  for (;;) {
    SkipLineEnds();
    if (AtStop(stops)) return c;
    if (Cur().Kind == TCTok::Eof)
      Fail(std::string("'") + stops.back() + "' expected but end of file found");
    c->Kids.push_back(BasicStatement());
    ExpectLineEnd();
  }
}

TNodePtr TBasicParser::BasicStatement() {
  TDepthGuard guard(Depth, Cur());
  const TCToken at = Cur();
  if (IsKw("dim")) return DimStmt();
  if (IsKw("const")) return ConstStmt();
  if (IsKw("if")) return IfStmt();
  if (IsKw("for")) return ForStmt();
  if (IsKw("while")) return WhileStmt();
  if (IsKw("do")) return DoStmt();
  if (IsKw("select")) return SelectStmt();
  if (IsKw("try")) return TryStmt();
  if (IsKw("sub") || IsKw("function")) Fail("Routines are declared at the outer level");
  if (AcceptKw("return")) {
    auto s = std::make_unique<TNode>(TNodeKind::Exit, at.Line, at.Col);
    if (!AtLineEnd() && !IsKw("else")) s->Kids.push_back(BExpr());
    return s;
  }
  if (AcceptKw("exit") || AcceptKw("continue")) {
    bool isExit = SameText(at.Text, "exit");
    if (IsKw("sub") || IsKw("function")) {
      if (!isExit) Fail("'For', 'Do' or 'While' expected but " + Found() + " found");
      ++P;
      return std::make_unique<TNode>(TNodeKind::Exit, at.Line, at.Col);
    }
    if (!AcceptKw("for") && !AcceptKw("do") && !AcceptKw("while"))
      Fail("'For', 'Do' or 'While' expected but " + Found() + " found");
    return std::make_unique<TNode>(isExit ? TNodeKind::Break : TNodeKind::Continue, at.Line,
                                   at.Col);
  }
  if (AcceptKw("throw")) {
    auto s = std::make_unique<TNode>(TNodeKind::Raise, at.Line, at.Col);
    if (IsKw("new")) {
      s->Kids.push_back(Primary());
    } else {
      auto value = BExpr();
      auto create = std::make_unique<TNode>(TNodeKind::Member, value->Line, value->Col);
      create->Name = "Create";
      create->Kids.push_back(NameNode("Exception", at));
      auto call = std::make_unique<TNode>(TNodeKind::Call, value->Line, value->Col);
      call->Kids.push_back(std::move(create));
      call->Kids.push_back(std::move(value));
      s->Kids.push_back(std::move(call));
    }
    return s;
  }
  if (AcceptKw("call")) {
    auto d = Designator();
    auto s = std::make_unique<TNode>(TNodeKind::CallStmt, d->Line, d->Col);
    s->Kids.push_back(std::move(d));
    return s;
  }
  AcceptKw("set");
  return AssignOrCall();
}

TNodePtr TBasicParser::TypeClause() {
  auto t = Make(TNodeKind::TypeName);
  if (!AcceptKw("as")) {
    t->Name = "Variant";
    return t;
  }
  t = Make(TNodeKind::TypeName);
  t->Name = TypeAlias(ExpectIdent());
  return t;
}

TNodePtr TBasicParser::DimStmt() {
  ++P;
  auto out = Make(TNodeKind::Compound);
  do {
    const TCToken at = Cur();
    std::string name = ExpectIdent();
    std::vector<TNodePtr> bounds;
    if (Accept("(")) {
      do
        bounds.push_back(BExpr());
      while (Accept(","));
      Expect(")");
    }
    bool makeNew = false;
    TNodePtr type;
    if (IsKw("as") && Ahead().Kind == TCTok::Ident && SameText(Ahead().Text, "new")) {
      P += 2; // Dim list As New TStringList
      makeNew = true;
      type = Make(TNodeKind::TypeName);
      type->Name = ExpectIdent();
    } else {
      type = TypeClause();
    }
    std::string className = type->Name;
    // Dim a(3, 4): indices 0..3 and 0..4
    for (size_t i = bounds.size(); i-- > 0;) {
      auto arr = std::make_unique<TNode>(TNodeKind::TypeArray, at.Line, at.Col);
      auto range = std::make_unique<TNode>(TNodeKind::TypeSubrange, at.Line, at.Col);
      range->Kids.push_back(std::make_unique<TNode>(TNodeKind::IntLit, at.Line, at.Col));
      range->Kids.push_back(std::move(bounds[i]));
      arr->Kids.push_back(std::move(range));
      arr->Kids.push_back(std::move(type));
      type = std::move(arr);
    }
    if (type->Kind == TNodeKind::TypeArray) ArrayNames.back().insert(Lower(name));
    DeclareVar(name, std::move(type), at);
    if (makeNew) {
      auto create = std::make_unique<TNode>(TNodeKind::Member, at.Line, at.Col);
      create->Name = "Create";
      create->Kids.push_back(NameNode(className, at));
      auto call = std::make_unique<TNode>(TNodeKind::Call, at.Line, at.Col);
      call->Kids.push_back(std::move(create));
      out->Kids.push_back(AssignNode(NameNode(name, at), std::move(call)));
    } else if (Accept("=")) {
      out->Kids.push_back(AssignNode(NameNode(name, at), BExpr()));
    }
  } while (Accept(","));
  return out;
}

TNodePtr TBasicParser::ConstStmt() {
  ++P;
  do {
    const TCToken at = Cur();
    auto c = std::make_unique<TNode>(TNodeKind::ConstDecl, at.Line, at.Col);
    c->Name = ExpectIdent();
    TNodePtr type;
    if (IsKw("as")) type = TypeClause();
    Expect("=");
    c->Kids.push_back(BExpr());
    if (type) c->Kids.push_back(std::move(type));
    Scopes.back().Types[c->Name] = "const";
    Scopes.back().Vars.push_back(std::move(c));
  } while (Accept(","));
  return Make(TNodeKind::Empty);
}

void TBasicParser::Routine(bool isFunction) {
  const TCToken at = Cur();
  ++P;
  auto decl = std::make_unique<TNode>(TNodeKind::ProcDecl, at.Line, at.Col);
  auto heading = std::make_unique<TNode>(TNodeKind::ProcHeading, at.Line, at.Col);
  heading->Name = ExpectIdent();
  decl->Name = heading->Name;
  if (Accept("(") && !Accept(")")) {
    do {
      auto g = Make(TNodeKind::ParamGroup);
      if (AcceptKw("byref"))
        g->Flags |= nfVar;
      else
        AcceptKw("byval");
      g->Names.push_back(ExpectIdent());
      g->Kids.push_back(TypeClause());
      heading->Kids.push_back(std::move(g));
    } while (Accept(","));
    Expect(")");
  }
  if (isFunction) {
    heading->Flags |= nfFunction;
    heading->Aux = TypeClause();
  }
  Scopes.emplace_back();
  ArrayNames.emplace_back();
  for (auto& g : heading->Kids)
    Scopes.back().Types[g->Names[0]] = g->Kids[0]->Name;
  decl->Kids.push_back(std::move(heading));
  const char* end = isFunction ? "end function" : "end sub";
  ExpectLineEnd();
  Function = isFunction ? decl->Name : std::string();
  auto body = StatementList({end});
  Function.clear();
  ExpectKw("end");
  ExpectKw(isFunction ? "function" : "sub");
  decl->Kids.push_back(CloseScope(std::move(body)));
  ArrayNames.pop_back();
  Scopes.back().Procs.push_back(std::move(decl));
}

TNodePtr TBasicParser::IfStmt() {
  auto s = Make(TNodeKind::If);
  ++P;
  s->Kids.push_back(BExpr());
  ExpectKw("then");
  if (!AtLineEnd()) { // If c Then a Else b, on one line
    s->Kids.push_back(BasicStatement());
    if (AcceptKw("else")) s->Kids.push_back(BasicStatement());
    return s;
  }
  s->Kids.push_back(StatementList({"elseif", "else", "end if"}));
  TNode* last = s.get();
  while (IsKw("elseif")) {
    auto e = Make(TNodeKind::If);
    ++P;
    e->Kids.push_back(BExpr());
    ExpectKw("then");
    e->Kids.push_back(StatementList({"elseif", "else", "end if"}));
    TNode* next = e.get();
    last->Kids.push_back(std::move(e));
    last = next;
  }
  if (AcceptKw("else")) last->Kids.push_back(StatementList({"end if"}));
  ExpectKw("end");
  ExpectKw("if");
  return s;
}

// For i = a To b Step s ... Next: the limit and the step are read once; the
// loop runs while i has not passed the limit in the step's direction.
TNodePtr TBasicParser::ForStmt() {
  const TCToken at = Cur();
  ++P;
  if (IsKw("each")) Fail("For Each is not supported");
  const TCToken varAt = Cur();
  std::string var = ExpectIdent();
  bool known = false;
  for (auto* scope : {&Scopes.back(), &Scopes.front()})
    for (auto& [name, type] : scope->Types)
      if (SameText(name, var)) known = true;
  if (!known) {
    auto t = std::make_unique<TNode>(TNodeKind::TypeName, varAt.Line, varAt.Col);
    t->Name = "Variant";
    DeclareVar(var, std::move(t), varAt);
  }
  Expect("=");
  auto outer = std::make_unique<TNode>(TNodeKind::Compound, at.Line, at.Col);
  outer->Kids.push_back(AssignNode(NameNode(var, varAt), BExpr()));
  ExpectKw("to");
  std::string limit = HiddenVar(at);
  outer->Kids.push_back(AssignNode(NameNode(limit, at), BExpr()));
  int direction = 1; // 0: known only when running
  TNodePtr step;
  if (AcceptKw("step")) {
    step = BExpr();
    const TNode* lit = step.get();
    bool negative = false;
    if (lit->Kind == TNodeKind::Unary && lit->Op == TOper::Neg) {
      negative = true;
      lit = lit->Kids[0].get();
    }
    if (lit->Kind == TNodeKind::IntLit || lit->Kind == TNodeKind::FloatLit)
      direction = negative ? -1 : 1;
    else
      direction = 0;
  } else {
    step = std::make_unique<TNode>(TNodeKind::IntLit, at.Line, at.Col);
    step->Int = 1;
  }
  TNodePtr stepValue;
  if (direction == 0) {
    std::string stepVar = HiddenVar(at);
    outer->Kids.push_back(AssignNode(NameNode(stepVar, at), std::move(step)));
    stepValue = NameNode(stepVar, at);
  } else {
    stepValue = std::move(step);
  }
  auto upTest = [&] {
    return Bin(TOper::Le, NameNode(var, varAt), NameNode(limit, at), at.Line, at.Col);
  };
  auto downTest = [&] {
    return Bin(TOper::Ge, NameNode(var, varAt), NameNode(limit, at), at.Line, at.Col);
  };
  TNodePtr cond;
  if (direction > 0) {
    cond = upTest();
  } else if (direction < 0) {
    cond = downTest();
  } else {
    auto zero = [&] { return std::make_unique<TNode>(TNodeKind::IntLit, at.Line, at.Col); };
    auto up = Bin(TOper::LogAnd, Bin(TOper::Ge, CloneNode(*stepValue), zero(), at.Line, at.Col),
                  upTest(), at.Line, at.Col);
    auto down = Bin(TOper::LogAnd, Bin(TOper::Lt, CloneNode(*stepValue), zero(), at.Line, at.Col),
                    downTest(), at.Line, at.Col);
    cond = Bin(TOper::LogOr, std::move(up), std::move(down), at.Line, at.Col);
  }
  auto loop = std::make_unique<TNode>(TNodeKind::While, at.Line, at.Col);
  loop->Kids.push_back(std::move(cond));
  ExpectLineEnd();
  loop->Kids.push_back(StatementList({"next"}));
  ExpectKw("next");
  if (Cur().Kind == TCTok::Ident && !AtLineEnd()) {
    if (!SameText(Cur().Text, var)) Fail("'" + var + "' expected but " + Found() + " found");
    ++P;
  }
  loop->Kids.push_back(
      AssignNode(NameNode(var, varAt),
                 Bin(TOper::Add, NameNode(var, varAt), std::move(stepValue), at.Line, at.Col)));
  outer->Kids.push_back(std::move(loop));
  return outer;
}

TNodePtr TBasicParser::WhileStmt() {
  auto s = Make(TNodeKind::While);
  ++P;
  s->Kids.push_back(BExpr());
  ExpectLineEnd();
  s->Kids.push_back(StatementList({"wend", "end while"}));
  if (!AcceptKw("wend")) {
    ExpectKw("end");
    ExpectKw("while");
  }
  return s;
}

TNodePtr TBasicParser::DoStmt() {
  const TCToken at = Cur();
  ++P;
  TNodePtr pre;
  if (AcceptKw("while")) {
    pre = BExpr();
  } else if (AcceptKw("until")) {
    auto n = std::make_unique<TNode>(TNodeKind::Unary, at.Line, at.Col);
    n->Op = TOper::LogNot;
    n->Kids.push_back(BExpr());
    pre = std::move(n);
  }
  ExpectLineEnd();
  auto body = StatementList({"loop"});
  ExpectKw("loop");
  if (pre) {
    if (IsKw("while") || IsKw("until")) Fail("A condition at both ends of a Do loop");
    auto s = std::make_unique<TNode>(TNodeKind::While, at.Line, at.Col);
    s->Kids.push_back(std::move(pre));
    s->Kids.push_back(std::move(body));
    return s;
  }
  if (IsKw("while") || IsKw("until")) {
    bool isWhile = IsKw("while");
    ++P;
    auto s = std::make_unique<TNode>(TNodeKind::Repeat, at.Line, at.Col);
    if (isWhile) s->Flags |= nfWhileTrue;
    s->Kids.push_back(BExpr());
    s->Kids.push_back(std::move(body));
    return s;
  }
  auto s = std::make_unique<TNode>(TNodeKind::While, at.Line, at.Col);
  s->Kids.push_back(NameNode("True", at));
  s->Kids.push_back(std::move(body));
  return s;
}

// Select Case: the selector is read once; the first matching Case runs.
TNodePtr TBasicParser::SelectStmt() {
  const TCToken at = Cur();
  ++P;
  ExpectKw("case");
  auto outer = std::make_unique<TNode>(TNodeKind::Compound, at.Line, at.Col);
  std::string sel = HiddenVar(at);
  outer->Kids.push_back(AssignNode(NameNode(sel, at), BExpr()));
  ExpectLineEnd();
  SkipLineEnds();
  TNode* last = nullptr;
  bool seenElse = false;
  while (!IsKw2("end", "select")) {
    const TCToken caseAt = Cur();
    ExpectKw("case");
    if (seenElse) throw TSourceError{"Case after Case Else", caseAt.Line, caseAt.Col};
    TNodePtr cond;
    if (AcceptKw("else")) {
      seenElse = true;
    } else {
      do {
        TNodePtr test;
        const TCToken labelAt = Cur();
        if (AcceptKw("is")) {
          static const std::pair<const char*, TOper> kOps[] = {{"=", TOper::Eq}, {"<>", TOper::Ne},
                                                               {"<", TOper::Lt}, {"<=", TOper::Le},
                                                               {">", TOper::Gt}, {">=", TOper::Ge}};
          TOper op = TOper::None;
          for (auto& [spelling, o] : kOps)
            if (Is(spelling)) op = o;
          if (op == TOper::None) Fail("Comparison expected but " + Found() + " found");
          ++P;
          test = Bin(op, NameNode(sel, labelAt), ConcatLevel(), labelAt.Line, labelAt.Col);
        } else {
          auto lo = ConcatLevel();
          if (AcceptKw("to")) {
            auto lower =
                Bin(TOper::Ge, NameNode(sel, labelAt), std::move(lo), labelAt.Line, labelAt.Col);
            auto upper =
                Bin(TOper::Le, NameNode(sel, labelAt), ConcatLevel(), labelAt.Line, labelAt.Col);
            test =
                Bin(TOper::LogAnd, std::move(lower), std::move(upper), labelAt.Line, labelAt.Col);
          } else {
            test = Bin(TOper::Eq, NameNode(sel, labelAt), std::move(lo), labelAt.Line, labelAt.Col);
          }
        }
        cond = cond ? Bin(TOper::LogOr, std::move(cond), std::move(test), labelAt.Line, labelAt.Col)
                    : std::move(test);
      } while (Accept(","));
    }
    ExpectLineEnd();
    auto body = StatementList({"case", "end select"});
    if (cond) {
      auto branch = std::make_unique<TNode>(TNodeKind::If, caseAt.Line, caseAt.Col);
      branch->Kids.push_back(std::move(cond));
      branch->Kids.push_back(std::move(body));
      TNode* next = branch.get();
      if (last)
        last->Kids.push_back(std::move(branch));
      else
        outer->Kids.push_back(std::move(branch));
      last = next;
    } else if (last) {
      last->Kids.push_back(std::move(body));
    } else {
      outer->Kids.push_back(std::move(body));
    }
  }
  P += 2;
  return outer;
}

TNodePtr TBasicParser::TryStmt() {
  const TCToken at = Cur();
  ++P;
  ExpectLineEnd();
  auto body = StatementList({"catch", "finally", "end try"});
  TNodePtr result;
  if (IsKw("catch")) {
    // Catch clauses are tried in order; a bare Catch takes the rest
    auto handlers = Make(TNodeKind::ExceptBlock);
    while (AcceptKw("catch")) {
      if (!AtLineEnd()) {
        auto h = Make(TNodeKind::OnHandler);
        h->Name = ExpectIdent();
        h->Str = "Exception";
        if (AcceptKw("as")) h->Str = ExpectIdent();
        ExpectLineEnd();
        h->Kids.push_back(StatementList({"catch", "finally", "end try"}));
        handlers->Kids.push_back(std::move(h));
      } else {
        ExpectLineEnd();
        handlers->Aux = StatementList({"catch", "finally", "end try"});
        handlers->Flags |= handlers->Kids.empty() ? nfPlainExcept : nfHasElse;
        if (IsKw("catch")) Fail("A Catch without a type must be the last one");
        break;
      }
    }
    result = std::make_unique<TNode>(TNodeKind::TryExcept, at.Line, at.Col);
    result->Kids.push_back(std::move(body));
    result->Kids.push_back(std::move(handlers));
  }
  if (AcceptKw("finally")) {
    ExpectLineEnd();
    auto protectedPart = std::make_unique<TNode>(TNodeKind::Compound, at.Line, at.Col);
    protectedPart->Kids.push_back(result ? std::move(result) : std::move(body));
    result = std::make_unique<TNode>(TNodeKind::TryFinally, at.Line, at.Col);
    result->Kids.push_back(std::move(protectedPart));
    result->Kids.push_back(StatementList({"end try"}));
  }
  if (!result) Fail("'Catch' or 'Finally' expected but " + Found() + " found");
  ExpectKw("end");
  ExpectKw("try");
  return result;
}

TNodePtr TBasicParser::AssignOrCall() {
  auto d = Designator();
  if (Accept("=")) return AssignNode(std::move(d), BExpr());
  if (d->Kind == TNodeKind::Call || AtLineEnd() || IsKw("else")) {
    auto s = std::make_unique<TNode>(TNodeKind::CallStmt, d->Line, d->Col);
    s->Kids.push_back(std::move(d));
    return s;
  }
  if (d->Kind != TNodeKind::Name && d->Kind != TNodeKind::Member)
    Fail("End of statement expected but " + Found() + " found");
  // Foo a, b: a call without parentheses
  auto call = std::make_unique<TNode>(TNodeKind::Call, d->Line, d->Col);
  call->Kids.push_back(std::move(d));
  do
    call->Kids.push_back(BExpr());
  while (Accept(","));
  auto s = std::make_unique<TNode>(TNodeKind::CallStmt, call->Line, call->Col);
  s->Kids.push_back(std::move(call));
  return s;
}

TNodePtr TBasicParser::Designator() {
  const TCToken at = Cur();
  auto n = NameNode(ExpectIdent(), at);
  // inside a function its name without arguments is its result
  if (!Function.empty() && SameText(n->Name, Function) && !Is("(")) n->Name = "Result";
  // CInt and CLng round half to even, as Round does
  if ((SameText(n->Name, "CInt") || SameText(n->Name, "CLng")) && Is("(")) n->Name = "Round";
  for (;;) {
    if (Is(".")) {
      ++P;
      auto m = Make(TNodeKind::Member);
      m->Name = ExpectIdent();
      m->Kids.push_back(std::move(n));
      n = std::move(m);
    } else if (Is("(")) {
      bool index = n->Kind == TNodeKind::Name && IsArray(n->Name);
      auto c = std::make_unique<TNode>(index ? TNodeKind::Index : TNodeKind::Call, n->Line, n->Col);
      ++P;
      c->Kids.push_back(std::move(n));
      if (!Accept(")")) {
        do
          c->Kids.push_back(BExpr());
        while (Accept(","));
        Expect(")");
      }
      n = std::move(c);
    } else {
      return n;
    }
  }
}

TNodePtr TBasicParser::BExpr() {
  TDepthGuard guard(Depth, Cur());
  return OrLevel();
}

TNodePtr TBasicParser::OrLevel() {
  auto left = AndLevel();
  for (;;) {
    const TCToken at = Cur();
    TOper op = IsKw("or")       ? TOper::Or
               : IsKw("orelse") ? TOper::LogOr
               : IsKw("xor")    ? TOper::Xor
                                : TOper::None;
    if (op == TOper::None) return left;
    ++P;
    left = Bin(op, std::move(left), AndLevel(), at.Line, at.Col);
  }
}

TNodePtr TBasicParser::AndLevel() {
  auto left = NotLevel();
  for (;;) {
    const TCToken at = Cur();
    TOper op = IsKw("and") ? TOper::And : IsKw("andalso") ? TOper::LogAnd : TOper::None;
    if (op == TOper::None) return left;
    ++P;
    left = Bin(op, std::move(left), NotLevel(), at.Line, at.Col);
  }
}

TNodePtr TBasicParser::NotLevel() {
  if (IsKw("not")) {
    TDepthGuard guard(Depth, Cur());
    auto u = Make(TNodeKind::Unary);
    u->Op = TOper::Not;
    ++P;
    u->Kids.push_back(NotLevel());
    return u;
  }
  return Comparison();
}

TNodePtr TBasicParser::Comparison() {
  auto left = ConcatLevel();
  static const std::pair<const char*, TOper> kOps[] = {{"=", TOper::Eq}, {"<>", TOper::Ne},
                                                       {"<", TOper::Lt}, {"<=", TOper::Le},
                                                       {">", TOper::Gt}, {">=", TOper::Ge}};
  for (;;) {
    const TCToken at = Cur();
    TOper op = TOper::None;
    for (auto& [spelling, o] : kOps)
      if (Is(spelling)) op = o;
    if (IsKw("is")) op = TOper::Eq; // x Is Nothing
    if (op == TOper::None) return left;
    ++P;
    left = Bin(op, std::move(left), ConcatLevel(), at.Line, at.Col);
  }
}

TNodePtr TBasicParser::ConcatLevel() {
  auto left = AddLevel();
  while (Is("&")) {
    const TCToken at = Cur();
    ++P;
    left = Bin(TOper::Concat, std::move(left), AddLevel(), at.Line, at.Col);
  }
  return left;
}

TNodePtr TBasicParser::AddLevel() {
  auto left = ModLevel();
  while (Is("+") || Is("-")) {
    const TCToken at = Cur();
    TOper op = Is("+") ? TOper::Add : TOper::Sub;
    ++P;
    left = Bin(op, std::move(left), ModLevel(), at.Line, at.Col);
  }
  return left;
}

TNodePtr TBasicParser::ModLevel() {
  auto left = IntDivLevel();
  while (IsKw("mod")) {
    const TCToken at = Cur();
    ++P;
    left = Bin(TOper::Mod, std::move(left), IntDivLevel(), at.Line, at.Col);
  }
  return left;
}

TNodePtr TBasicParser::IntDivLevel() {
  auto left = MulLevel();
  while (Is("\\")) {
    const TCToken at = Cur();
    ++P;
    left = Bin(TOper::IntDiv, std::move(left), MulLevel(), at.Line, at.Col);
  }
  return left;
}

TNodePtr TBasicParser::MulLevel() {
  auto left = UnaryLevel();
  while (Is("*") || Is("/")) {
    const TCToken at = Cur();
    TOper op = Is("*") ? TOper::Mul : TOper::Div;
    ++P;
    left = Bin(op, std::move(left), UnaryLevel(), at.Line, at.Col);
  }
  return left;
}

TNodePtr TBasicParser::UnaryLevel() {
  TDepthGuard guard(Depth, Cur());
  if (Is("-") || Is("+")) {
    auto u = Make(TNodeKind::Unary);
    u->Op = Is("-") ? TOper::Neg : TOper::Pos;
    ++P;
    u->Kids.push_back(UnaryLevel());
    return u;
  }
  auto p = Primary();
  // a ^ b ^ c is (a ^ b) ^ c, above the signs: -2 ^ 2 is -4
  while (Is("^")) {
    const TCToken at = Cur();
    ++P;
    TNodePtr exponent;
    if (Is("-") || Is("+")) {
      exponent = Make(TNodeKind::Unary);
      exponent->Op = Is("-") ? TOper::Neg : TOper::Pos;
      ++P;
      exponent->Kids.push_back(Primary());
    } else {
      exponent = Primary();
    }
    auto call = std::make_unique<TNode>(TNodeKind::Call, at.Line, at.Col);
    call->Kids.push_back(NameNode("Power", at));
    call->Kids.push_back(std::move(p));
    call->Kids.push_back(std::move(exponent));
    p = std::move(call);
  }
  return p;
}

TNodePtr TBasicParser::Primary() {
  const TCToken& t = Cur();
  switch (t.Kind) {
  case TCTok::Int: {
    auto n = Make(TNodeKind::IntLit);
    n->Int = t.Int;
    ++P;
    return n;
  }
  case TCTok::Float: {
    auto n = Make(TNodeKind::FloatLit);
    n->Float = t.Float;
    ++P;
    return n;
  }
  case TCTok::Str: {
    auto n = Make(TNodeKind::StrLit);
    n->Str = t.Text;
    ++P;
    return n;
  }
  case TCTok::Punct:
    if (t.Text == "(") {
      ++P;
      auto e = BExpr();
      Expect(")");
      return e;
    }
    break;
  case TCTok::Ident:
    if (IsKw("true") || IsKw("false")) {
      auto n = Make(TNodeKind::Name);
      n->Name = IsKw("true") ? "True" : "False";
      ++P;
      return n;
    }
    if (IsKw("nothing")) {
      auto n = Make(TNodeKind::NilLit);
      ++P;
      return n;
    }
    if (IsKw("addressof")) { // AddressOf Handler: the routine itself, for an event
      auto u = Make(TNodeKind::Unary);
      u->Op = TOper::AddrOf;
      ++P;
      const TCToken at = Cur();
      u->Kids.push_back(NameNode(ExpectIdent(), at));
      return u;
    }
    if (IsKw("new")) {
      const TCToken at = t;
      ++P;
      auto create = std::make_unique<TNode>(TNodeKind::Member, at.Line, at.Col);
      create->Name = "Create";
      create->Kids.push_back(NameNode(ExpectIdent(), at));
      auto call = std::make_unique<TNode>(TNodeKind::Call, at.Line, at.Col);
      call->Kids.push_back(std::move(create));
      if (Accept("(") && !Accept(")")) {
        do
          call->Kids.push_back(BExpr());
        while (Accept(","));
        Expect(")");
      }
      return call;
    }
    return Designator();
  case TCTok::Char:
  case TCTok::Eof:
    break;
  }
  Fail("Expression expected but " + Found() + " found");
}

} // namespace kv::script

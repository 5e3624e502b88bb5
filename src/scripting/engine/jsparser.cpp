#include "scripting/engine/jsparser.h"

#include "scripting/engine/lexer.h"

namespace kv::script {

TNodePtr TJsParser::VariantType() const {
  auto t = Make(TNodeKind::TypeName);
  t->Name = "Variant";
  return t;
}

const std::vector<std::string>& JsKeywords() {
  static const std::vector<std::string> words = [] {
    std::vector<std::string> w = CStatementWords();
    for (const char* own : {"var", "function", "let", "const", "undefined"})
      w.push_back(own);
    return w;
  }();
  return words;
}

bool TJsParser::IsReserved(const std::string& word) const {
  for (const std::string& w : JsKeywords())
    if (w == word) return true;
  return false;
}

TNodePtr TJsParser::ParseProgram() {
  auto prog = Make(TNodeKind::Program);
  Scopes.emplace_back();
  auto body = Make(TNodeKind::Compound);
  while (Cur().Kind != TCTok::Eof)
    body->Kids.push_back(Statement());
  prog->Kids.push_back(CloseScope(std::move(body)));
  return prog;
}

TNodePtr TJsParser::DialectStatement() {
  if (IsWord("var") || IsWord("let") || IsWord("const")) {
    auto s = VarStatement();
    EndStatement();
    return s;
  }
  if (IsWord("function")) {
    auto e = Make(TNodeKind::Empty);
    Function();
    return e;
  }
  return nullptr;
}

TNodePtr TJsParser::ForInit() {
  if (IsWord("var") || IsWord("let") || IsWord("const")) return VarStatement();
  return SimpleStatement();
}

TNodePtr TJsParser::VarStatement() {
  ++P;
  auto c = Make(TNodeKind::Compound);
  do {
    const TCToken at = Cur();
    std::string name = ExpectIdent();
    TNodePtr type = VariantType();
    if (Accept("=")) {
      // "var list = new TStringList" gives list the class
      if (IsWord("new") && Ahead().Kind == TCTok::Ident && Scopes.back().Types.count(name) == 0) {
        type = Make(TNodeKind::TypeName);
        type->Name = Ahead().Text;
      }
      auto a = std::make_unique<TNode>(TNodeKind::Assign, at.Line, at.Col);
      a->Kids.push_back(std::make_unique<TNode>(TNodeKind::Name, at.Line, at.Col));
      a->Kids[0]->Name = name;
      a->Kids.push_back(Expr());
      c->Kids.push_back(std::move(a));
    }
    auto it = Scopes.back().Types.find(name);
    if (it == Scopes.back().Types.end()) DeclareVar(name, std::move(type), at);
  } while (Accept(","));
  return c;
}

void TJsParser::Function() {
  const TCToken at = Cur();
  ++P;
  auto decl = std::make_unique<TNode>(TNodeKind::ProcDecl, at.Line, at.Col);
  auto heading = Make(TNodeKind::ProcHeading);
  heading->Flags |= nfFunction;
  heading->Name = ExpectIdent();
  decl->Name = heading->Name;
  Expect("(");
  if (!Is(")")) {
    do {
      auto g = Make(TNodeKind::ParamGroup);
      g->Names.push_back(ExpectIdent());
      g->Kids.push_back(VariantType());
      g->Aux = Make(TNodeKind::NilLit); // an argument left out is empty
      heading->Kids.push_back(std::move(g));
    } while (Accept(","));
  }
  Expect(")");
  heading->Aux = VariantType();
  Scopes.emplace_back();
  for (auto& g : heading->Kids)
    Scopes.back().Types[g->Names[0]] = "Variant";
  decl->Kids.push_back(std::move(heading));
  auto body = BlockStmt();
  decl->Kids.push_back(CloseScope(std::move(body)));
  Scopes.back().Procs.push_back(std::move(decl));
}

TNodePtr TJsParser::DialectPrimary() {
  if (Is("[")) {
    auto a = Make(TNodeKind::ArrayLit);
    ++P;
    Args(*a, "]");
    return a;
  }
  if (IsWord("undefined")) {
    auto n = Make(TNodeKind::NilLit);
    ++P;
    return n;
  }
  if (IsWord("function")) Fail("Functions are declared by name at statement level");
  return nullptr;
}

} // namespace kv::script

#include "scripting/engine/cppparser.h"

#include "scripting/engine/lexer.h"

#include <set>

namespace kv::script {

namespace {
const char* BuiltinType(const std::string& w) {
  if (w == "int" || w == "long" || w == "short") return "Integer";
  if (w == "double" || w == "float") return "Double";
  if (w == "bool") return "Boolean";
  if (w == "string") return "string";
  if (w == "char") return "Char";
  if (w == "variant") return "Variant";
  if (w == "byte") return "Byte";
  if (w == "word") return "Word";
  return nullptr;
}

// The C++ integer types by their words, with the sizes of g++ on a 64-bit
// Linux: int 32 bits, long and long long 64, short 16, char 8.
const char* IntegerType(bool isUnsigned, bool isSigned, int longs, bool isShort, bool isChar) {
  if (isChar) return isUnsigned ? "Byte" : isSigned ? "ShortInt" : "Char";
  if (isShort) return isUnsigned ? "Word" : "SmallInt";
  if (longs > 0) return isUnsigned ? "UInt64" : "Int64";
  return isUnsigned ? "Cardinal" : "Integer";
}
} // namespace

const std::vector<std::string>& CppKeywords() {
  static const std::vector<std::string> words = [] {
    std::vector<std::string> w = CStatementWords();
    for (const char* own : {"int", "long", "short", "double", "float", "bool", "string", "char",
                            "variant", "byte", "word", "void", "const", "unsigned", "signed"})
      w.push_back(own);
    return w;
  }();
  return words;
}

bool TCppParser::IsReserved(const std::string& word) const {
  for (const std::string& w : CppKeywords())
    if (w == word) return true;
  return false;
}

bool TCppParser::AtDeclaration() const {
  if (IsWord("const") || IsWord("unsigned") || IsWord("signed")) return true;
  if (Cur().Kind != TCTok::Ident) return false;
  if (BuiltinType(Cur().Text) || IsWord("void")) return true;
  // TStringList list ...: a class name, then the variable's name
  return !IsReserved(Cur().Text) && Ahead().Kind == TCTok::Ident && !IsReserved(Ahead().Text);
}

TNodePtr TCppParser::TypeName() {
  auto t = Make(TNodeKind::TypeName);
  bool isUnsigned = false, isSigned = false, isShort = false, isChar = false, words = false;
  int longs = 0;
  for (;;) {
    if (AcceptWord("unsigned"))
      isUnsigned = true;
    else if (AcceptWord("signed"))
      isSigned = true;
    else if (AcceptWord("long"))
      ++longs;
    else if (AcceptWord("short"))
      isShort = true;
    else if (!isChar && AcceptWord("char"))
      isChar = true;
    else if (AcceptWord("int"))
      ;
    else
      break;
    words = true;
  }
  if (words) {
    if ((isUnsigned && isSigned) || longs > 2 || (isShort && longs) || (isChar && (isShort || longs)))
      Fail("Invalid combination of type words");
    t->Name = IntegerType(isUnsigned, isSigned, longs, isShort, isChar);
  } else {
    if (Cur().Kind != TCTok::Ident) Fail("Type expected but " + Found() + " found");
    if (const char* b = BuiltinType(Cur().Text)) {
      t->Name = b;
      ++P;
    } else if (IsWord("void")) {
      t->Name = "void";
      ++P;
    } else {
      t->Name = ExpectIdent();
    }
  }
  if (Accept("*")) Fail("Pointers are not supported");
  return t;
}

TNodePtr TCppParser::ParseProgram() {
  auto prog = Make(TNodeKind::Program);
  Scopes.emplace_back();
  auto inits = Make(TNodeKind::Compound); // initial values of the globals
  TNodePtr main;
  while (Cur().Kind != TCTok::Eof) {
    if (Is("{")) {
      main = BlockStmt();
      if (Cur().Kind != TCTok::Eof) Fail("End of program expected but " + Found() + " found");
      break;
    }
    if (Accept(";")) continue;
    if (!AtDeclaration()) Fail("Declaration or main block expected but " + Found() + " found");
    inits->Kids.push_back(Declaration(true, inits.get()));
  }
  if (!main) Fail("Main block '{ ... }' expected at the end of the program");
  auto body = std::make_unique<TNode>(TNodeKind::Compound, main->Line, main->Col);
  body->Kids.push_back(std::move(inits));
  body->Kids.push_back(std::move(main));
  prog->Kids.push_back(CloseScope(std::move(body)));
  return prog;
}

TNodePtr TCppParser::DialectStatement() {
  if (!AtDeclaration()) return nullptr;
  auto s = Declaration(false, nullptr);
  return s;
}

TNodePtr TCppParser::ForInit() {
  if (AtDeclaration()) {
    const TCToken at = Cur();
    auto type = TypeName();
    auto c = Make(TNodeKind::Compound);
    do {
      const TCToken nameAt = Cur();
      std::string name = ExpectIdent();
      DeclareVar(name, CloneNode(*type), nameAt);
      if (Accept("=")) {
        auto a = std::make_unique<TNode>(TNodeKind::Assign, nameAt.Line, nameAt.Col);
        a->Kids.push_back(std::make_unique<TNode>(TNodeKind::Name, nameAt.Line, nameAt.Col));
        a->Kids[0]->Name = name;
        a->Kids.push_back(Expr());
        c->Kids.push_back(std::move(a));
      }
    } while (Accept(","));
    (void)at;
    return c;
  }
  return SimpleStatement();
}

TNodePtr TCppParser::Declaration(bool global, TNode* globalInits) {
  const TCToken at = Cur();
  bool isConst = AcceptWord("const");
  auto type = TypeName();
  auto out = Make(TNodeKind::Compound);
  const TCToken nameAt = Cur();
  std::string name = ExpectIdent();
  if (Is("(")) {
    if (!global) Fail("Functions are declared at the outer level");
    if (isConst) Fail("A function cannot be const");
    Function(std::move(type), name, nameAt);
    return out;
  }
  if (type->Name == "void") throw TSourceError{"Variables cannot be void", at.Line, at.Col};
  for (bool first = true;; first = false) {
    TCToken vAt = nameAt;
    if (!first) {
      vAt = Cur();
      name = ExpectIdent();
    }
    if (isConst) {
      Expect("=");
      auto c = std::make_unique<TNode>(TNodeKind::ConstDecl, vAt.Line, vAt.Col);
      c->Name = name;
      c->Kids.push_back(Expr());
      c->Kids.push_back(CloneNode(*type));
      Scopes.back().Types[name] = "const";
      Scopes.back().Vars.push_back(std::move(c));
    } else {
      TNodePtr vt = CloneNode(*type);
      if (Accept("[")) { // int a[10]: indices 0..9
        auto arr = Make(TNodeKind::TypeArray);
        auto range = Make(TNodeKind::TypeSubrange);
        range->Kids.push_back(std::make_unique<TNode>(TNodeKind::IntLit, vAt.Line, vAt.Col));
        auto size = Expr();
        auto one = std::make_unique<TNode>(TNodeKind::IntLit, size->Line, size->Col);
        one->Int = 1;
        auto high = std::make_unique<TNode>(TNodeKind::Binary, size->Line, size->Col);
        high->Op = TOper::Sub;
        high->Kids.push_back(std::move(size));
        high->Kids.push_back(std::move(one));
        range->Kids.push_back(std::move(high));
        Expect("]");
        arr->Kids.push_back(std::move(range));
        arr->Kids.push_back(std::move(vt));
        vt = std::move(arr);
      }
      DeclareVar(name, std::move(vt), vAt);
      if (Accept("=")) {
        auto a = std::make_unique<TNode>(TNodeKind::Assign, vAt.Line, vAt.Col);
        a->Kids.push_back(std::make_unique<TNode>(TNodeKind::Name, vAt.Line, vAt.Col));
        a->Kids[0]->Name = name;
        a->Kids.push_back(Expr());
        out->Kids.push_back(std::move(a));
      }
    }
    if (!Accept(",")) break;
  }
  EndStatement();
  (void)globalInits;
  return out;
}

bool TCppParser::IsTypeWord(const TCToken& t) const {
  return t.Kind == TCTok::Ident && (BuiltinType(t.Text) || t.Text == "unsigned" || t.Text == "signed");
}

TNodePtr TCppParser::DialectPrimary() {
  const TCToken at = Cur();
  TNodePtr type, value;
  if (Is("(") && IsTypeWord(Ahead())) { // (int)x
    ++P;
    type = TypeName();
    Expect(")");
    value = UnaryExpr();
  } else if (IsTypeWord(Cur()) && Ahead().Kind == TCTok::Punct && Ahead().Text == "(") { // int(x)
    type = TypeName();
    Expect("(");
    value = Expr();
    Expect(")");
  } else {
    return nullptr;
  }
  auto call = std::make_unique<TNode>(TNodeKind::Call, at.Line, at.Col);
  auto name = std::make_unique<TNode>(TNodeKind::Name, at.Line, at.Col);
  name->Name = type->Name;
  call->Kids.push_back(std::move(name));
  call->Kids.push_back(std::move(value));
  return call;
}

// catch (...) takes everything; catch (int e), catch (string& s) the thrown
// values of that type; catch (EClass& e) those exception objects; the older
// catch (e) any exception object.
void TCppParser::CatchVariable(TNode& handler) {
  if (Accept("...")) return;
  if (Cur().Kind == TCTok::Ident && !AtDeclaration() && !BuiltinType(Cur().Text) &&
      Ahead().Kind == TCTok::Punct && Ahead().Text == ")") {
    handler.Str = "Exception";
    handler.Name = ExpectIdent();
    return;
  }
  AcceptWord("const");
  auto type = TypeName();
  Accept("&");
  handler.Str = type->Name;
  handler.Aux = std::move(type);
  if (!Is(")")) handler.Name = ExpectIdent();
}

void TCppParser::Function(TNodePtr resultType, const std::string& name, const TCToken& at) {
  auto decl = std::make_unique<TNode>(TNodeKind::ProcDecl, at.Line, at.Col);
  auto heading = std::make_unique<TNode>(TNodeKind::ProcHeading, at.Line, at.Col);
  heading->Name = name;
  decl->Name = name;
  if (resultType->Name != "void") {
    heading->Flags |= nfFunction;
    heading->Aux = std::move(resultType);
  }
  Expect("(");
  if (!Is(")") && !(IsWord("void") && Ahead().Kind == TCTok::Punct && Ahead().Text == ")")) {
    do {
      auto g = Make(TNodeKind::ParamGroup);
      AcceptWord("const");
      auto type = TypeName();
      if (Accept("&")) g->Flags |= nfVar;
      g->Names.push_back(ExpectIdent());
      g->Kids.push_back(std::move(type));
      heading->Kids.push_back(std::move(g));
    } while (Accept(","));
  } else {
    AcceptWord("void");
  }
  Expect(")");
  Scopes.emplace_back();
  for (auto& g : heading->Kids)
    Scopes.back().Types[g->Names[0]] = g->Kids[0]->Name;
  decl->Kids.push_back(std::move(heading));
  auto body = BlockStmt();
  decl->Kids.push_back(CloseScope(std::move(body)));
  Scopes.back().Procs.push_back(std::move(decl));
}

} // namespace kv::script

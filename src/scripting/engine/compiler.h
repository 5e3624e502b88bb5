#pragma once
#include "scripting/engine/ast.h"
#include "scripting/engine/code.h"
#include "scripting/engine/lexer.h"
#include "scripting/engine/library.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace kv::script {

struct TCompilerMessage {
  enum class TKind { Hint, Warning, Error };
  TKind Kind = TKind::Error;
  std::string Text;
  int Line = 0, Col = 0;
};

// What a dialect asks of the code generator.
struct TCompileOptions {
  bool CaseSensitive = false;
  // Conditions of any type, operators on mismatched types through variants,
  // Write of any value as text, real to integer by truncation.
  bool Loose = false;
  bool ZeroBasedStrings = false; // s[0] is the first character
  bool IeeeDivision = false;     // real division by zero gives infinity, not an error
  bool CallsNeedParens = false;  // a routine's bare name is the routine, not a call
  // C's integer types: promotion to int, the usual conversions, results that
  // wrap at their type's width, >> arithmetic on signed types, char as a number.
  bool CIntegers = false;
  // ECMAScript numbers: doubles (integers while exact), int32 bit operators,
  // loose equality by number, any value thrown and caught as itself.
  bool JsNumbers = false;
  bool ThrowAnyValue = false; // throw takes any value; catch gets it back
  // VB's: reals to integers rounded half to even, reals written with 15
  // significant digits, truth values as True and False.
  bool VbConventions = false;
};

// Checks the shared syntax tree against the host's declarations and turns it
// into byte code. One object per compilation.
// C's unsigned long long, Pascal's QWord: held as the same 64 bits as a
// signed integer, so division, ordering, reals and text need their own forms.
inline bool IsUnsigned64(const TType* t) {
  return t->Kind == TTypeKind::Integer && t->Size == 8 && !t->Signed;
}

class TCompiler {
public:
  explicit TCompiler(std::shared_ptr<TScriptLibrary> library, TCompileOptions options = {});
  // Null on error; the messages say why and where.
  std::shared_ptr<TCompiledCode> Compile(const TNode& program,
                                         std::vector<TCompilerMessage>& messages);

private:
  enum class TSymKind { Const, Type, Var, Proc, Host, Intrinsic };
  struct TSymbol {
    TSymKind Kind = TSymKind::Const;
    std::string Name;
    TType* Type = nullptr;
    TValue Value;
    int Level = 0;
    int Slot = 0;
    bool IsRef = false;
    bool IsForward = false;
    int Proc = -1;
    std::shared_ptr<TSignature> Sig;
    std::vector<const THostFunction*> Overloads;
    int Intrinsic = 0;
    bool Used = false;
    int Line = 0, Col = 0;
  };
  struct TLoop {
    std::vector<int> Breaks, Continues;
    int TryDepth = 0;
    bool IsSwitch = false; // takes break only
  };
  struct TProcCtx {
    int Index = 0;
    int Level = 0;
    TType* Result = nullptr;
    int ResultSlot = -1;
    int TryDepth = 0;
    std::vector<TLoop> Loops;
    std::vector<int> Exits;
  };
  struct TWith {
    TType* Type;
    int Slot;
    bool IsRef;
  };

  std::shared_ptr<TScriptLibrary> Lib;
  TCompileOptions Opt;
  std::shared_ptr<TCompiledCode> Out;
  TTypePool* Pool = nullptr;
  std::vector<std::unordered_map<std::string, TSymbol>> Scopes;
  std::vector<TProcCtx> Ctx;
  std::vector<TWith> Withs;
  std::vector<TCompilerMessage>* Msgs = nullptr;
  int CurLine = 0, CurCol = 0;
  bool Probing = false;

  TType *TInt = nullptr, *TInt64 = nullptr, *TCard = nullptr, *TByte = nullptr, *TBool = nullptr,
        *TChar = nullptr, *TFloat = nullptr, *TStr = nullptr, *TNilT = nullptr, *TVoid = nullptr,
        *TSetByte = nullptr, *TConstArr = nullptr, *TAnyVal = nullptr, *TObjectT = nullptr,
        *TVarT = nullptr, *TVarArr = nullptr, *TUInt64 = nullptr;
  std::string Key(const std::string& name) const { return Opt.CaseSensitive ? name : Lower(name); }
  // Scopes 0 and 1 (built-ins, host declarations) are keyed without case:
  // the host's declaration texts are Pascal; a case-sensitive script must
  // still spell their names as declared.
  std::string ScopeKey(size_t scope, const std::string& name) const {
    return scope < 2 ? Lower(name) : Key(name);
  }
  // Members of host classes, spelled as declared where case matters.
  const THostProperty* FindProp(const TClassDef* c, const std::string& name) const;
  std::vector<const THostFunction*> FindMeths(const TClassDef* c, const std::string& name) const;

  // emission (compiler.cpp)
  TProcCode& Code() { return Out->Procs[Ctx.back().Index]; }
  int Emit(TOp op, int a = 0, int b = 0, int c = 0, uint8_t w = 0);
  // Positions taken with Here() may be jump targets: nothing is fused across them.
  int Here() {
    LastHere = static_cast<int>(Code().Code.size());
    return LastHere;
  }
  int LastHere = -1;
  bool PendingLine = false; // the next instruction emitted starts a statement
  void JumpsToRet(TProcCode& p);
  static void RelativeJumps(TProcCode& p);
  bool AppendAssign(const TNode& n);
  bool AddAssign(const TNode& n);
  bool PlainExpr(const TNode& n);
  void JumpIf(const TNode& n, bool when, std::vector<int>& jumps);
  TSymbol* DirectArray(const TNode& base);
  void PatchA(int at, int target) { Code().Code[at].A = target; }
  void PatchB(int at, int target) { Code().Code[at].B = target; }
  int AddConst(const TValue& v);
  int NewTemp(TType* t);
  [[noreturn]] void Fail(const std::string& text, const TNode& at) const;
  void Hint(TCompilerMessage::TKind kind, const std::string& text, int line, int col);
  uint8_t WrapCode(TType* t) const;

  // scopes and declarations (compiler.cpp)
  void Declare(const std::string& name, TSymbol sym, const TNode& at);
  TSymbol* Find(const std::string& name);
  void DeclareBuiltins();
  void DeclareLibrary();
  void Declarations(const TNode& block);
  TType* ResolveType(const TNode& t, const std::string& name = {});
  void ConstDecl(const TNode& n);
  void VarDecl(const TNode& n);
  TValue TypedValue(const TNode& n, TType* t);
  void ProcDecl(const TNode& n);
  void ProcBody(TSymbol& sym, const TNode& decl);
  std::shared_ptr<TSignature> MakeSig(const TNode& heading);
  TValue DefaultValue(TType* t);
  TValue EvalConst(const TNode& n, TType** type);
  void CheckUnused(const std::unordered_map<std::string, TSymbol>& scope);

  // statements (compilestmt.cpp)
  void Stmt(const TNode& n);
  void StmtList(const TNode& n);
  void AssignStmt(const TNode& n);
  void IfStmt(const TNode& n);
  void WhileStmt(const TNode& n);
  void RepeatStmt(const TNode& n);
  void ForStmt(const TNode& n);
  void ForInStmt(const TNode& n);
  void CaseStmt(const TNode& n);
  void TryExcept(const TNode& n);
  void TryFinally(const TNode& n);
  void RaiseStmt(const TNode& n);
  void WithStmt(const TNode& n);
  void JumpOut(int blocks, std::vector<int>& patches);
  void ExitStmt(const TNode& n);
  void SwitchStmt(const TNode& n);
  void CloseLoop(int continueAt, int end);

  // expressions (compileexpr.cpp)
  TType* Expr(const TNode& n, TType* expected = nullptr);
  TType* ExprTo(const TNode& n, TType* target);
  void Coerce(TType* from, TType* to, const TNode& at);
  bool Assignable(TType* from, TType* to) const;
  TType* Binary(const TNode& n);
  bool IsConstExpr(const TNode& n);
  TType* Logical(const TNode& n, bool isAnd);
  void CondExpr(const TNode& n); // leaves a Boolean
  bool StaticBinaryOk(const TNode& n);
  std::unordered_map<const TNode*, bool> StaticOkCache;
  TType* VarBinary(const TNode& n, TType* lt, TType* rt);
  TType* CBinary(const TNode& n);
  TType* CPromote(TType* t) const;
  TType* CCommon(TType* a, TType* b) const;
  bool CIntegral(TType* t) const;
  void CConvert(TType* from, TType* to);
  void VarOp(TVarOp op, int b = 0) { Emit(TOp::Var, static_cast<int>(op), b); }
  int TextFlag() const { return Opt.VbConventions ? kVarVb : 0; }
  void ToVariant(TType* from, bool second);
  TType* CondValue(const TNode& n);
  TType* ArrayLit(const TNode& n);
  TType* Unary(const TNode& n);
  TType* SetCons(const TNode& n, TType* expected);
  TType* Load(const TNode& n, bool wantValue = true);
  TType* LoadName(const TNode& n, bool wantValue);
  TType* LoadMember(const TNode& n, bool wantValue, const THostProperty** indexed = nullptr);
  TType* LoadIndex(const TNode& n);
  TType* Address(const TNode& n);
  void Store(const TNode& target, TType* valueType);
  TType* TargetType(const TNode& target);
  TType* Probe(const std::function<TType*()>& f);
  TType* TypeOfNode(const TNode& n);
  std::unordered_map<const TNode*, TType*> TypeCache;
  TType* ClassType(const TClassDef* c);
  void LoadVar(const TSymbol& s);
  void StoreVar(const TSymbol& s);
  void AddressVar(const TSymbol& s);
  bool WithLookup(const std::string& name, int& withIndex, int& field, const THostProperty** prop,
                  std::vector<const THostFunction*>* methods);
  void LoadWithBase(const TWith& w);
  TType* ElemType(TType* container, const TNode& at);
  const TClassDef* ClassOfNode(const TNode& n);

  // calls (compilecall.cpp)
  TType* CallNode(const TNode& callee, const std::vector<const TNode*>& args, const TNode& at,
                  bool wantValue);
  TType* CopyArray(TType* t, const std::vector<const TNode*>& args, const TNode& at,
                   bool wantValue);
  TType* CallProcValue(const TSignature& sig, const TNode& callee,
                       const std::vector<const TNode*>& args, const TNode& at, bool wantValue);
  TType* CallScript(const TSymbol& s, const std::vector<const TNode*>& args, const TNode& at,
                    bool wantValue);
  TType* CallHost(const std::vector<const THostFunction*>& overloads,
                  const std::vector<const TNode*>& args, const TNode& at, bool wantValue, TOp op,
                  const TClassDef* cls = nullptr);
  // host: a variant may stand for a var parameter of an object or a string,
  // which host routines read and write by their kind.
  void PushArgs(const TSignature& sig, const std::vector<const TNode*>& args, const TNode& at,
                bool host = false);
  int Score(const TSignature& sig, const std::vector<const TNode*>& args);
  TType* TypeCast(TType* to, const std::vector<const TNode*>& args, const TNode& at);
  TType* Intrinsic(int which, const std::vector<const TNode*>& args, const TNode& at,
                   bool wantValue);
  void WriteArgs(const std::vector<const TNode*>& args, bool newline, const TNode& at);
  // One value of Write, or of Str: the value, its width and decimals; the Write flags.
  int WriteOne(const TNode* a, int& kind);
  // SizeOf of a type name, a variable or an expression: bytes as on x86-64.
  int64_t SizeOfArg(const TNode& a);
  // FillChar and Move: the array or string a variable argument lies in, its
  // first element (0-based) pushed after the container; returns the container
  // node and its element type.
  const TNode& BytesArg(const TNode& a, bool wholeFill, TType*& elem);
  TType* PropertyType(const THostProperty& p);
  std::shared_ptr<TSignature> HostSig(const THostFunction& f);
  std::unordered_map<const THostFunction*, std::shared_ptr<TSignature>> HostSigs;
  std::unordered_map<const THostProperty*, std::pair<TType*, TType*>> PropTypes;
  int HostFuncIndex(const THostFunction* f);
  int HostPropIndex(const THostProperty* p);
  int ClassIndex(const TClassDef* c);
};

} // namespace kv::script

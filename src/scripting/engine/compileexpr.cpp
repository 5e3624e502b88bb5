#include "scripting/engine/compiler.h"

namespace kv::script {

TType* TCompiler::Probe(const std::function<TType*()>& f) {
  auto& pc = Code();
  size_t codeSize = pc.Code.size();
  int locals = pc.NumLocals;
  size_t consts = Out->Consts.size();
  bool was = Probing;
  int lastHere = LastHere; // a jump target marked while probing is no target
  bool pendingLine = PendingLine;
  Probing = true;
  auto restore = [&] {
    LastHere = lastHere;
    PendingLine = pendingLine;
    auto& p = Code();
    p.Code.resize(codeSize);
    p.Lines.resize(codeSize);
    p.Cols.resize(codeSize);
    p.NumLocals = locals;
    p.LocalInit.resize(static_cast<size_t>(locals - p.NumParams));
    Out->Consts.resize(consts);
    Probing = was;
  };
  try {
    TType* t = f();
    restore();
    return t;
  } catch (...) {
    restore();
    throw;
  }
}

TType* TCompiler::TypeOfNode(const TNode& n) {
  auto it = TypeCache.find(&n);
  if (it != TypeCache.end()) return it->second;
  TType* t = Probe([&] { return Expr(n); });
  TypeCache[&n] = t;
  return t;
}

TType* TCompiler::TargetType(const TNode& target) {
  if (target.Kind == TNodeKind::Name) {
    int wi, field;
    const THostProperty* prop = nullptr;
    if (!WithLookup(target.Name, wi, field, &prop, nullptr)) {
      TSymbol* s = Find(target.Name);
      if (s && s->Kind == TSymKind::Proc && s->Sig->Result)
        for (auto& c : Ctx)
          if (c.Index == s->Proc) return s->Sig->Result;
    }
  }
  return Probe([&] { return Load(target); });
}

namespace {
bool VariantCompatible(TType* t) {
  switch (t->Kind) {
  case TTypeKind::Integer:
  case TTypeKind::Float:
  case TTypeKind::String:
  case TTypeKind::Char:
  case TTypeKind::Boolean:
  case TTypeKind::Enum:
  case TTypeKind::Class:
  case TTypeKind::Nil:
  case TTypeKind::Variant:
  case TTypeKind::ProcType: // a routine for an event: the host checks what it gets
    return true;
  case TTypeKind::DynArray:
    // only arrays of variants: typed code must never meet an item of another kind
    return t->Elem && t->Elem->Kind == TTypeKind::Variant;
  default:
    return false;
  }
}
} // namespace

bool TCompiler::Assignable(TType* from, TType* to) const {
  if (from == to || to == TAnyVal) return true;
  if (to->Kind == TTypeKind::Variant) return VariantCompatible(from);
  if (from->Kind == TTypeKind::Variant)
    return VariantCompatible(to) && to->Kind != TTypeKind::Nil && to->Kind != TTypeKind::ProcType;
  if (Opt.CIntegers && ((to->Kind == TTypeKind::Char && from->Kind == TTypeKind::Integer) ||
                         (to->Kind == TTypeKind::Integer && from->Kind == TTypeKind::Char)))
    return true;
  if (Opt.Loose) {
    if (to->Kind == TTypeKind::Integer &&
        (from->Kind == TTypeKind::Float || from->Kind == TTypeKind::Boolean))
      return true;
    if (to->Kind == TTypeKind::Boolean && from->IsNumeric()) return true;
    // A number or a truth value where text is wanted reads as its text.
    if (to->Kind == TTypeKind::String && (from->IsNumeric() || from->Kind == TTypeKind::Boolean))
      return true;
  }
  switch (to->Kind) {
  case TTypeKind::Integer:
    return from->Kind == TTypeKind::Integer;
  case TTypeKind::Float:
    return from->IsNumeric();
  case TTypeKind::String:
    return from->Kind == TTypeKind::String || from->Kind == TTypeKind::Char;
  case TTypeKind::Char:
  case TTypeKind::Boolean:
    return from->Kind == to->Kind;
  case TTypeKind::Enum:
    return from->Kind == TTypeKind::Enum && from->EnumNames == to->EnumNames;
  case TTypeKind::Set:
    if (from->Kind != TTypeKind::Set) return false;
    if (from->Elem->Kind == TTypeKind::Enum || to->Elem->Kind == TTypeKind::Enum)
      return from->Elem->Kind != to->Elem->Kind ? from == TSetByte || from->Elem == TByte
                                                : Assignable(from->Elem, to->Elem);
    return true;
  case TTypeKind::Record:
    return false;
  case TTypeKind::StaticArray:
    return from->Kind == TTypeKind::StaticArray && from->Low == to->Low && from->High == to->High &&
           Assignable(from->Elem, to->Elem) && Assignable(to->Elem, from->Elem);
  case TTypeKind::DynArray:
    return from->Kind == TTypeKind::Nil ||
           (from->Kind == TTypeKind::DynArray && from->Elem->Kind == to->Elem->Kind &&
            Assignable(from->Elem, to->Elem) && Assignable(to->Elem, from->Elem));
  case TTypeKind::Class:
    return from->Kind == TTypeKind::Nil ||
           (from->Kind == TTypeKind::Class && from->Class->InheritsFrom(to->Class));
  case TTypeKind::ProcType:
    return from->Kind == TTypeKind::Nil ||
           (from->Kind == TTypeKind::ProcType &&
            from->Sig->Params.size() == to->Sig->Params.size() &&
            (from->Sig->Result == nullptr) == (to->Sig->Result == nullptr));
  default:
    return false;
  }
}

void TCompiler::ToVariant(TType* from, bool second) {
  if (from->Kind == TTypeKind::Char)
    Emit(TOp::CharToStr, second ? 1 : 0);
  else if (from->Kind == TTypeKind::Boolean)
    VarOp(TVarOp::FromBool, second ? 1 : 0);
}

void TCompiler::Coerce(TType* from, TType* to, const TNode& at) {
  if (from == to || to == TAnyVal) return;
  if (!Assignable(from, to))
    Fail("Incompatible types: '" + to->Display() + "' and '" + from->Display() + "'", at);
  if (to->Kind == TTypeKind::Variant) {
    ToVariant(from, false);
    return;
  }
  if (Opt.Loose && to->Kind == TTypeKind::String && from->Kind != TTypeKind::String &&
      from->Kind != TTypeKind::Char && from->Kind != TTypeKind::Variant) {
    ToVariant(from, false);
    VarOp(TVarOp::ToStr, TextFlag());
    return;
  }
  if (from->Kind == TTypeKind::Variant ||
      (Opt.Loose && to->Kind != from->Kind &&
       (to->Kind == TTypeKind::Integer || to->Kind == TTypeKind::Boolean) &&
       from->Kind != TTypeKind::Char && from->Kind != TTypeKind::Enum)) {
    switch (to->Kind) {
    case TTypeKind::Integer:
    case TTypeKind::Enum:
      VarOp(TVarOp::ToInt, Opt.VbConventions && to->Kind == TTypeKind::Integer ? kVarVb : 0);
      if (to->Kind == TTypeKind::Integer && to->Size < 8) Emit(TOp::Wrap, 0, 0, 0, WrapCode(to));
      return;
    case TTypeKind::Float:
      VarOp(TVarOp::ToFloat);
      return;
    case TTypeKind::String:
      VarOp(TVarOp::ToStr, TextFlag());
      return;
    case TTypeKind::Char:
      VarOp(TVarOp::ToChar);
      return;
    case TTypeKind::Boolean:
      VarOp(TVarOp::ToBool);
      return;
    case TTypeKind::Class: // the object's class is checked when running
      Emit(TOp::Var, static_cast<int>(TVarOp::ToObj), 0, ClassIndex(to->Class) + 1);
      return;
    case TTypeKind::DynArray:
      VarOp(TVarOp::ToArr);
      return;
    default:
      return;
    }
  }
  if (to->Kind == TTypeKind::Float && from->Kind == TTypeKind::Integer)
    Emit(IsUnsigned64(from) ? TOp::UIntToFloat : TOp::IntToFloat);
  else if (to->Kind == TTypeKind::String && from->Kind == TTypeKind::Char)
    Emit(TOp::CharToStr);
  else if (to->Kind == TTypeKind::Integer && to->Size < 8 &&
           (from->Low < to->Low || from->High > to->High))
    Emit(TOp::Wrap, 0, 0, 0, WrapCode(to));
  else if (to->Kind == TTypeKind::Char && from->Kind == TTypeKind::Integer)
    Emit(TOp::Wrap, 0, 0, 0, WrapCode(to));
}

TType* TCompiler::ExprTo(const TNode& n, TType* target) {
  TType* t = Expr(n, target);
  Coerce(t, target, n);
  return target;
}

TType* TCompiler::Expr(const TNode& n, TType* expected) {
  switch (n.Kind) {
  case TNodeKind::IntLit:
    if (Opt.JsNumbers && (n.Int > (int64_t(1) << 53) || n.Int < -(int64_t(1) << 53))) {
      Emit(TOp::PushConst, AddConst(TValue::Float(static_cast<double>(n.Int))));
      return TFloat;
    }
    if (Opt.CIntegers && n.Flags) { // 1u, 1L, 1ULL
      const bool isLong = (n.Flags & nfLongLit) || static_cast<uint64_t>(n.Int) > UINT32_MAX;
      TType* t = (n.Flags & nfUnsignedLit) ? (isLong ? TUInt64 : TCard) : TInt64;
      Emit(TOp::PushConst, AddConst(TValue::Int(n.Int)));
      return t;
    }
    if (n.Flags & nfUnsignedLit) { // a Pascal decimal above Int64's range
      Emit(TOp::PushConst, AddConst(TValue::Int(n.Int)));
      return TUInt64;
    }
    if (n.Int >= INT32_MIN && n.Int <= INT32_MAX) {
      Emit(TOp::PushInt, static_cast<int32_t>(n.Int));
      return TInt;
    }
    Emit(TOp::PushConst, AddConst(TValue::Int(n.Int)));
    return TInt64;
  case TNodeKind::FloatLit:
    Emit(TOp::PushConst, AddConst(TValue::Float(n.Float)));
    return TFloat;
  case TNodeKind::StrLit:
    if (n.Str.size() == 1) {
      Emit(TOp::PushInt, static_cast<unsigned char>(n.Str[0]));
      return TChar;
    }
    if (n.Str.empty())
      Emit(TOp::PushNil, static_cast<int>(TTag::Str));
    else
      Emit(TOp::PushConst, AddConst(TValue::Str(n.Str)));
    return TStr;
  case TNodeKind::NilLit:
    Emit(TOp::PushNil, static_cast<int>(TTag::Obj));
    return TNilT;
  case TNodeKind::Name:
    if (expected && expected->Kind == TTypeKind::ProcType) {
      TSymbol* s = Find(n.Name);
      if (s && s->Kind == TSymKind::Proc) {
        if (s->Level > 1) Fail("Nested routines cannot be used as procedure values", n);
        if (s->Sig->Params.size() != expected->Sig->Params.size() ||
            (s->Sig->Result == nullptr) != (expected->Sig->Result == nullptr))
          Fail("Procedure '" + n.Name + "' does not match the type '" + expected->Display() + "'",
               n);
        Emit(TOp::PushConst, AddConst(TValue::Proc(s->Proc)));
        return expected;
      }
    }
    if (Opt.CallsNeedParens && expected && expected->Kind == TTypeKind::Variant) {
      // "handler = OnSelect": a routine named without parentheses is the routine
      TSymbol* s = Find(n.Name);
      if (s && s->Kind == TSymKind::Proc) {
        if (s->Level > 1) Fail("Nested routines cannot be used as procedure values", n);
        s->Used = true;
        Emit(TOp::PushConst, AddConst(TValue::Proc(s->Proc)));
        TType* t = Pool->Make(TTypeKind::ProcType);
        t->Sig = s->Sig;
        return t;
      }
    }
    return Load(n, true);
  case TNodeKind::Member:
  case TNodeKind::Index:
  case TNodeKind::Call:
    return Load(n, true);
  case TNodeKind::Unary:
    return Unary(n);
  case TNodeKind::Binary:
    return Binary(n);
  case TNodeKind::SetCons:
    return SetCons(n, expected);
  case TNodeKind::Cond:
    return CondValue(n);
  case TNodeKind::ArrayLit:
    return ArrayLit(n);
  case TNodeKind::WriteArg:
    Fail("Illegal expression", n);
  default:
    Fail("Expression expected", n);
  }
}

TType* TCompiler::Unary(const TNode& n) {
  if (n.Op == TOper::AddrOf) {
    const TNode& k = *n.Kids[0];
    TSymbol* s = k.Kind == TNodeKind::Name ? Find(k.Name) : nullptr;
    if (!s || s->Kind != TSymKind::Proc) Fail("Procedure expected after '@'", n);
    if (s->Level > 1) Fail("Nested routines cannot be used as procedure values", n);
    Emit(TOp::PushConst, AddConst(TValue::Proc(s->Proc)));
    TType* t = Pool->Make(TTypeKind::ProcType);
    t->Sig = s->Sig;
    return t;
  }
  if (n.Op == TOper::LogNot) {
    CondExpr(*n.Kids[0]);
    Emit(TOp::NotB);
    return TBool;
  }
  if (Opt.CIntegers && (n.Op == TOper::Neg || n.Op == TOper::Not) &&
      CIntegral(TypeOfNode(*n.Kids[0]))) {
    TType* from = Expr(*n.Kids[0]);
    TType* t = CPromote(from);
    CConvert(from, t);
    Emit(n.Op == TOper::Neg ? TOp::NegI : TOp::NotI);
    CConvert(TInt64, t);
    return t;
  }
  TType* t = Expr(*n.Kids[0]);
  if (t->Kind == TTypeKind::Variant || (Opt.JsNumbers && (n.Op == TOper::Neg || n.Op == TOper::Not))) {
    if (t->Kind != TTypeKind::Variant) ToVariant(t, false);
    if (n.Op == TOper::Neg) VarOp(TVarOp::Neg, Opt.JsNumbers ? kVarJs : 0);
    if (n.Op == TOper::Not) VarOp(TVarOp::Not, Opt.JsNumbers ? kVarJs : 0);
    return TVarT;
  }
  switch (n.Op) {
  case TOper::Neg:
    if (t->Kind == TTypeKind::Integer) {
      Emit(TOp::NegI);
      return TInt64;
    }
    if (t->Kind == TTypeKind::Float) {
      Emit(TOp::NegF);
      return TFloat;
    }
    break;
  case TOper::Pos:
    if (t->IsNumeric()) return t;
    break;
  case TOper::Not:
    if (t->Kind == TTypeKind::Boolean) {
      Emit(TOp::NotB);
      return TBool;
    }
    if (t->Kind == TTypeKind::Integer) {
      Emit(TOp::NotI);
      Emit(TOp::Wrap, 0, 0, 0, WrapCode(t));
      return t;
    }
    break;
  default:
    break;
  }
  Fail("Operator not applicable to this operand type", n);
}

TType* TCompiler::Logical(const TNode& n, bool isAnd) {
  Emit(TOp::Dup);
  int skip = Emit(isAnd ? TOp::Jf : TOp::Jt);
  Emit(TOp::Pop);
  ExprTo(*n.Kids[1], TBool);
  PatchA(skip, Here());
  return TBool;
}

void TCompiler::CondExpr(const TNode& n) {
  TType* t = Expr(n);
  if (t->Kind == TTypeKind::Boolean) return;
  if (t->Kind == TTypeKind::Variant ||
      (Opt.Loose && t->Kind != TTypeKind::Record && t->Kind != TTypeKind::StaticArray &&
       t->Kind != TTypeKind::Set)) {
    VarOp(TVarOp::ToBool);
    return;
  }
  Coerce(t, TBool, n);
}

TType* TCompiler::CondValue(const TNode& n) {
  std::vector<int> falses;
  JumpIf(*n.Kids[0], false, falses);
  TType* a = TypeOfNode(*n.Kids[1]);
  TType* b = TypeOfNode(*n.Kids[2]);
  TType* t;
  if (a == b ||
      (Assignable(b, a) && a->Kind != TTypeKind::Variant && b->Kind != TTypeKind::Variant &&
       a->Kind == b->Kind && a->Kind != TTypeKind::Integer))
    t = a;
  else if (a->Kind == TTypeKind::Integer && b->Kind == TTypeKind::Integer)
    t = TInt64;
  else if (a->IsNumeric() && b->IsNumeric())
    t = TFloat;
  else if ((a->Kind == TTypeKind::String || a->Kind == TTypeKind::Char) &&
           (b->Kind == TTypeKind::String || b->Kind == TTypeKind::Char))
    t = TStr;
  else
    t = TVarT;
  ExprTo(*n.Kids[1], t);
  int jmp = Emit(TOp::Jmp);
  int here = Here();
  for (int at : falses)
    PatchA(at, here);
  ExprTo(*n.Kids[2], t);
  PatchA(jmp, Here());
  return t;
}

TType* TCompiler::ArrayLit(const TNode& n) {
  for (auto& k : n.Kids)
    ExprTo(*k, TVarT);
  VarOp(TVarOp::MakeArr, static_cast<int>(n.Kids.size()));
  return TVarArr;
}

// Whether the operator applies to its operands' own types; the loose
// dialects fall back to variants where it does not ("n = " + 5).
bool TCompiler::StaticBinaryOk(const TNode& n) {
  auto it = StaticOkCache.find(&n);
  if (it != StaticOkCache.end()) return it->second;
  bool ok = true;
  try {
    bool was = Opt.Loose;
    Opt.Loose = false;
    try {
      Probe([&] { return Binary(n); });
    } catch (...) {
      Opt.Loose = was;
      throw;
    }
    Opt.Loose = was;
  } catch (const TSourceError&) {
    ok = false;
  }
  StaticOkCache[&n] = ok;
  return ok;
}

TType* TCompiler::VarBinary(const TNode& n, TType* lt, TType* rt) {
  auto bad = [&](TType* t) { return !VariantCompatible(t); };
  if (bad(lt) || bad(rt))
    Fail("Operator not applicable to the types '" + lt->Display() + "' and '" + rt->Display() + "'",
         n);
  ToVariant(lt, true);
  ToVariant(rt, false);
  TVarOp op;
  bool boolResult = false;
  switch (n.Op) {
  case TOper::Add:
    op = TVarOp::Add;
    break;
  case TOper::Sub:
    op = TVarOp::Sub;
    break;
  case TOper::Mul:
    op = TVarOp::Mul;
    break;
  case TOper::Div:
    op = TVarOp::Div;
    break;
  case TOper::Quot:
    op = TVarOp::Quot;
    break;
  case TOper::IntDiv:
    op = TVarOp::IntDiv;
    break;
  case TOper::Mod:
    op = TVarOp::Mod;
    break;
  case TOper::And:
    op = TVarOp::And;
    break;
  case TOper::Or:
    op = TVarOp::Or;
    break;
  case TOper::Xor:
    op = TVarOp::Xor;
    break;
  case TOper::Shl:
    op = TVarOp::Shl;
    break;
  case TOper::Shr:
    op = TVarOp::Shr;
    break;
  case TOper::UShr:
    op = TVarOp::UShr;
    break;
  case TOper::Concat:
    VarOp(TVarOp::Concat, TextFlag());
    return TStr;
  case TOper::Eq:
    op = TVarOp::Eq;
    boolResult = true;
    break;
  case TOper::Ne:
    op = TVarOp::Ne;
    boolResult = true;
    break;
  case TOper::StrictEq:
    op = TVarOp::StrictEq;
    boolResult = true;
    break;
  case TOper::StrictNe:
    op = TVarOp::StrictNe;
    boolResult = true;
    break;
  case TOper::Lt:
    op = TVarOp::Lt;
    boolResult = true;
    break;
  case TOper::Le:
    op = TVarOp::Le;
    boolResult = true;
    break;
  case TOper::Gt:
    op = TVarOp::Gt;
    boolResult = true;
    break;
  case TOper::Ge:
    op = TVarOp::Ge;
    boolResult = true;
    break;
  default:
    Fail("Operator not applicable to the types '" + lt->Display() + "' and '" + rt->Display() + "'",
         n);
  }
  VarOp(op, Opt.JsNumbers ? kVarJs : TextFlag());
  return boolResult ? TBool : TVarT;
}

bool TCompiler::CIntegral(TType* t) const {
  return t->Kind == TTypeKind::Integer || t->Kind == TTypeKind::Char ||
         t->Kind == TTypeKind::Boolean;
}

// C's integer promotions: what is narrower than int becomes int.
TType* TCompiler::CPromote(TType* t) const {
  return t->Kind == TTypeKind::Integer && t->Size >= 4 ? t : TInt;
}

// The usual arithmetic conversions: the wider type; at the same width, unsigned.
TType* TCompiler::CCommon(TType* a, TType* b) const {
  a = CPromote(a);
  b = CPromote(b);
  int size = std::max(a->Size, b->Size);
  bool isUnsigned = (a->Size == size && !a->Signed) || (b->Size == size && !b->Signed);
  if (size == 8) return isUnsigned ? TUInt64 : TInt64;
  return isUnsigned ? TCard : TInt;
}

void TCompiler::CConvert(TType* from, TType* to) {
  if (to->Size < 8 && (from->Low < to->Low || from->High > to->High))
    Emit(TOp::Wrap, 0, 0, 0, WrapCode(to));
}

TType* TCompiler::CBinary(const TNode& n) {
  TType* lt = TypeOfNode(*n.Kids[0]);
  TType* rt = TypeOfNode(*n.Kids[1]);
  const bool shift = n.Op == TOper::Shl || n.Op == TOper::Shr;
  TType* common = shift ? CPromote(lt) : CCommon(lt, rt);
  TType* right = shift ? CPromote(rt) : common;
  Expr(*n.Kids[0]);
  CConvert(lt, common);
  Expr(*n.Kids[1]);
  CConvert(rt, right);
  auto arith = [&](TOp op) {
    Emit(op);
    CConvert(TInt64, common);
    return common;
  };
  const bool u64 = IsUnsigned64(common) && !shift;
  auto order = [&](TOp signedOp, TOp unsignedOp) {
    Emit(u64 ? unsignedOp : signedOp);
    return TBool;
  };
  switch (n.Op) {
  case TOper::Add:
    return arith(TOp::AddI);
  case TOper::Sub:
    return arith(TOp::SubI);
  case TOper::Mul:
    return arith(TOp::MulI);
  case TOper::IntDiv:
  case TOper::Quot:
    return arith(u64 ? TOp::DivU : TOp::DivI);
  case TOper::Mod:
    return arith(u64 ? TOp::ModU : TOp::ModI);
  case TOper::And:
    return arith(TOp::AndI);
  case TOper::Or:
    return arith(TOp::OrI);
  case TOper::Xor:
    return arith(TOp::XorI);
  case TOper::Shl:
    return arith(TOp::Shl);
  case TOper::Shr:
    // an unsigned value is held as its non-negative number, so one shift serves
    return arith(common->Signed ? TOp::Sar : TOp::Shr);
  case TOper::Eq:
    Emit(TOp::EqI);
    return TBool;
  case TOper::Ne:
    Emit(TOp::NeI);
    return TBool;
  case TOper::Lt:
    return order(TOp::LtI, TOp::LtU);
  case TOper::Le:
    return order(TOp::LeI, TOp::LeU);
  case TOper::Gt:
    return order(TOp::GtI, TOp::GtU);
  case TOper::Ge:
    return order(TOp::GeI, TOp::GeU);
  default:
    Fail("Operator not applicable to this operand type", n);
  }
}

bool TCompiler::IsConstExpr(const TNode& n) {
  switch (n.Kind) {
  case TNodeKind::IntLit:
    return true;
  case TNodeKind::Name: {
    TSymbol* s = Find(n.Name);
    return s && s->Kind == TSymKind::Const;
  }
  case TNodeKind::Unary:
    return IsConstExpr(*n.Kids[0]);
  case TNodeKind::Binary:
    return IsConstExpr(*n.Kids[0]) && IsConstExpr(*n.Kids[1]);
  default:
    return false;
  }
}

TType* TCompiler::Binary(const TNode& n) {
  TOper op = n.Op;
  if (op == TOper::LogAnd || op == TOper::LogOr) {
    CondExpr(*n.Kids[0]);
    Emit(TOp::Dup);
    int skip = Emit(op == TOper::LogAnd ? TOp::Jf : TOp::Jt);
    Emit(TOp::Pop);
    CondExpr(*n.Kids[1]);
    PatchA(skip, Here());
    return TBool;
  }
  if (Opt.CIntegers) {
    switch (op) {
    case TOper::Add: case TOper::Sub: case TOper::Mul: case TOper::IntDiv: case TOper::Quot:
    case TOper::Mod: case TOper::And: case TOper::Or: case TOper::Xor: case TOper::Shl:
    case TOper::Shr: case TOper::Eq: case TOper::Ne: case TOper::Lt: case TOper::Le:
    case TOper::Gt: case TOper::Ge:
      if (CIntegral(TypeOfNode(*n.Kids[0])) && CIntegral(TypeOfNode(*n.Kids[1])))
        return CBinary(n);
      break;
    default:
      break;
    }
  }
  if (op == TOper::StrictEq) op = TOper::Eq;
  if (op == TOper::StrictNe) op = TOper::Ne;
  bool dynamic = n.Op == TOper::Concat || n.Op == TOper::StrictEq || n.Op == TOper::StrictNe;
  if (Opt.JsNumbers && !dynamic) {
    // every number is a double and the bit operators work on 32 bits: the
    // variant operations know both; strings added stay typed
    switch (op) {
    case TOper::Add: {
      auto text = [](TType* t) {
        return t->Kind == TTypeKind::String || t->Kind == TTypeKind::Char;
      };
      dynamic = !text(TypeOfNode(*n.Kids[0])) || !text(TypeOfNode(*n.Kids[1]));
      break;
    }
    case TOper::Sub: case TOper::Mul: case TOper::Mod: case TOper::IntDiv: case TOper::Quot:
    case TOper::And: case TOper::Or: case TOper::Xor: case TOper::Shl: case TOper::Shr:
    case TOper::UShr: case TOper::Eq: case TOper::Ne: case TOper::Lt: case TOper::Le:
    case TOper::Gt: case TOper::Ge:
      dynamic = true;
      break;
    default:
      break;
    }
  }
  if (!dynamic && op != TOper::Is && op != TOper::As && op != TOper::In) {
    TType* a = TypeOfNode(*n.Kids[0]);
    TType* b = TypeOfNode(*n.Kids[1]);
    dynamic = a->Kind == TTypeKind::Variant || b->Kind == TTypeKind::Variant ||
              (Opt.Loose && !StaticBinaryOk(n));
  }
  if (!dynamic && Opt.IeeeDivision && (op == TOper::Div || op == TOper::Quot))
    dynamic = !(op == TOper::Quot && TypeOfNode(*n.Kids[0])->Kind == TTypeKind::Integer &&
                TypeOfNode(*n.Kids[1])->Kind == TTypeKind::Integer);
  if (dynamic) {
    TType* a = Expr(*n.Kids[0]);
    TType* b = Expr(*n.Kids[1]);
    return VarBinary(n, a, b);
  }
  if (op == TOper::Quot) {
    bool ints = TypeOfNode(*n.Kids[0])->Kind == TTypeKind::Integer &&
                TypeOfNode(*n.Kids[1])->Kind == TTypeKind::Integer;
    op = ints ? TOper::IntDiv : TOper::Div;
  }
  TType* lt = Expr(*n.Kids[0]);
  if ((op == TOper::And || op == TOper::Or) && lt->Kind == TTypeKind::Boolean)
    return Logical(n, op == TOper::And);
  if (op == TOper::Is || op == TOper::As) {
    const TNode& r = *n.Kids[1];
    TSymbol* s = r.Kind == TNodeKind::Name ? Find(r.Name) : nullptr;
    if (lt->Kind != TTypeKind::Class || !s || s->Kind != TSymKind::Type ||
        s->Type->Kind != TTypeKind::Class)
      Fail("Object and class type expected", n);
    Emit(op == TOper::Is ? TOp::Is : TOp::As, ClassIndex(s->Type->Class));
    return op == TOper::Is ? TBool : s->Type;
  }
  TType* rt = Expr(*n.Kids[1]);
  auto fail = [&]() -> TType* {
    Fail("Operator not applicable to the types '" + lt->Display() + "' and '" + rt->Display() + "'",
         n);
  };
  if (op == TOper::In) {
    if (!lt->IsOrdinal() || rt->Kind != TTypeKind::Set) return fail();
    Emit(TOp::SetIn);
    return TBool;
  }
  if (lt->Kind == TTypeKind::Set && rt->Kind == TTypeKind::Set) {
    switch (op) {
    case TOper::Add:
      Emit(TOp::SetUnion);
      return lt;
    case TOper::Sub:
      Emit(TOp::SetDiff);
      return lt;
    case TOper::Mul:
      Emit(TOp::SetInter);
      return lt;
    case TOper::Eq:
      Emit(TOp::SetEq);
      return TBool;
    case TOper::Ne:
      Emit(TOp::SetNe);
      return TBool;
    case TOper::Le:
      Emit(TOp::SetLe);
      return TBool;
    case TOper::Ge:
      Emit(TOp::SetGe);
      return TBool;
    default:
      return fail();
    }
  }
  bool lStr = lt->Kind == TTypeKind::String, rStr = rt->Kind == TTypeKind::String;
  bool lCh = lt->Kind == TTypeKind::Char, rCh = rt->Kind == TTypeKind::Char;
  if ((lStr || lCh) && (rStr || rCh) && (lStr || rStr || op == TOper::Add)) {
    if (lCh) Emit(TOp::CharToStr, 1);
    if (rCh) Emit(TOp::CharToStr);
    switch (op) {
    case TOper::Add:
      Emit(TOp::Concat);
      return TStr;
    case TOper::Eq:
      Emit(TOp::EqS);
      return TBool;
    case TOper::Ne:
      Emit(TOp::NeS);
      return TBool;
    case TOper::Lt:
      Emit(TOp::LtS);
      return TBool;
    case TOper::Le:
      Emit(TOp::LeS);
      return TBool;
    case TOper::Gt:
      Emit(TOp::GtS);
      return TBool;
    case TOper::Ge:
      Emit(TOp::GeS);
      return TBool;
    default:
      return fail();
    }
  }
  bool lInt = lt->Kind == TTypeKind::Integer, rInt = rt->Kind == TTypeKind::Integer;
  if (lt->IsNumeric() && rt->IsNumeric()) {
    if (lInt && rInt && op != TOper::Div) {
      bool narrow = lt->Size <= 4 && rt->Size <= 4;
      // QWord with QWord, a smaller unsigned type or a constant stays QWord:
      // its top bit is a value bit, so division and order are unsigned.
      // With a signed type the result is Int64, as a Pascal compiler makes it.
      const auto unsignedWith = [&](TType* other, const TNode& node) {
        return !other->Signed || IsConstExpr(node);
      };
      const bool u64 = (IsUnsigned64(lt) && unsignedWith(rt, *n.Kids[1])) ||
                       (IsUnsigned64(rt) && unsignedWith(lt, *n.Kids[0]));
      TType* wide = u64 ? TUInt64 : TInt64;
      TType* sized = u64 ? TUInt64 : narrow ? TInt : TInt64;
      const auto emit = [&](TOp code, TType* result) {
        Emit(code);
        return result;
      };
      switch (op) {
      case TOper::Add:
        return emit(TOp::AddI, wide);
      case TOper::Sub:
        return emit(TOp::SubI, wide);
      case TOper::Mul:
        return emit(TOp::MulI, wide);
      case TOper::IntDiv:
        return emit(u64 ? TOp::DivU : TOp::DivI, sized);
      case TOper::Mod:
        return emit(u64 ? TOp::ModU : TOp::ModI, sized);
      case TOper::And:
        return emit(TOp::AndI, sized);
      case TOper::Or:
        return emit(TOp::OrI, sized);
      case TOper::Xor:
        return emit(TOp::XorI, sized);
      case TOper::Shl:
        Emit(TOp::Shl);
        // A 32-bit value shifts within its 32 bits ($80000000 shl 1 is 0); a
        // constant such as "1 shl 40" is as wide as it needs.
        if (lt->Size <= 4 && !IsConstExpr(*n.Kids[0])) {
          Emit(TOp::Wrap, 0, 0, 0, static_cast<uint8_t>(4 | (lt->Signed ? 0x10 : 0)));
          return lt->Signed ? TInt : TCard;
        }
        return IsUnsigned64(lt) ? TUInt64 : TInt64;
      case TOper::Shr:
        // logical: a QWord's 64 bits as they are
        Emit(TOp::Shr, 0, 0, 0, WrapCode(lt));
        return lt->Size < 8 ? lt : IsUnsigned64(lt) ? TUInt64 : TInt64;
      case TOper::Eq:
        return emit(TOp::EqI, TBool);
      case TOper::Ne:
        return emit(TOp::NeI, TBool);
      case TOper::Lt:
        return emit(u64 ? TOp::LtU : TOp::LtI, TBool);
      case TOper::Le:
        return emit(u64 ? TOp::LeU : TOp::LeI, TBool);
      case TOper::Gt:
        return emit(u64 ? TOp::GtU : TOp::GtI, TBool);
      case TOper::Ge:
        return emit(u64 ? TOp::GeU : TOp::GeI, TBool);
      default:
        return fail();
      }
    }
    if (lInt) Emit(IsUnsigned64(lt) ? TOp::UIntToFloat2 : TOp::IntToFloat2);
    if (rInt) Emit(IsUnsigned64(rt) ? TOp::UIntToFloat : TOp::IntToFloat);
    switch (op) {
    case TOper::Add:
      Emit(TOp::AddF);
      return TFloat;
    case TOper::Sub:
      Emit(TOp::SubF);
      return TFloat;
    case TOper::Mul:
      Emit(TOp::MulF);
      return TFloat;
    case TOper::Div:
      Emit(TOp::DivF);
      return TFloat;
    case TOper::Eq:
      Emit(TOp::EqF);
      return TBool;
    case TOper::Ne:
      Emit(TOp::NeF);
      return TBool;
    case TOper::Lt:
      Emit(TOp::LtF);
      return TBool;
    case TOper::Le:
      Emit(TOp::LeF);
      return TBool;
    case TOper::Gt:
      Emit(TOp::GtF);
      return TBool;
    case TOper::Ge:
      Emit(TOp::GeF);
      return TBool;
    default:
      return fail();
    }
  }
  if (lt->IsOrdinal() && rt->IsOrdinal() && (Assignable(lt, rt) || Assignable(rt, lt))) {
    switch (op) {
    case TOper::Eq:
      Emit(TOp::EqI);
      return TBool;
    case TOper::Ne:
      Emit(TOp::NeI);
      return TBool;
    case TOper::Lt:
      Emit(TOp::LtI);
      return TBool;
    case TOper::Le:
      Emit(TOp::LeI);
      return TBool;
    case TOper::Gt:
      Emit(TOp::GtI);
      return TBool;
    case TOper::Ge:
      Emit(TOp::GeI);
      return TBool;
    case TOper::Xor:
      if (lt->Kind == TTypeKind::Boolean) {
        Emit(TOp::XorI);
        return TBool;
      }
      return fail();
    default:
      return fail();
    }
  }
  auto refLike = [](TType* t) {
    return t->Kind == TTypeKind::Class || t->Kind == TTypeKind::Nil ||
           t->Kind == TTypeKind::ProcType || t->Kind == TTypeKind::DynArray;
  };
  if (refLike(lt) && refLike(rt) && (op == TOper::Eq || op == TOper::Ne)) {
    Emit(op == TOper::Eq ? TOp::EqRef : TOp::NeRef);
    return TBool;
  }
  return fail();
}

TType* TCompiler::SetCons(const TNode& n, TType* expected) {
  TType* elem = expected && expected->Kind == TTypeKind::Set ? expected->Elem : nullptr;
  Emit(TOp::SetNew);
  for (auto& k : n.Kids) {
    const TNode* lo = k->Kind == TNodeKind::Range ? k->Kids[0].get() : k.get();
    TType* t = Expr(*lo);
    if (!t->IsOrdinal()) Fail("Ordinal value expected in a set", *lo);
    if (!elem)
      elem = t->Kind == TTypeKind::Integer ? TByte : t;
    else if (elem->Kind != t->Kind &&
             !(elem->Kind == TTypeKind::Integer && t->Kind == TTypeKind::Integer))
      Fail("Incompatible set element", *lo);
    if (k->Kind == TNodeKind::Range) {
      TType* h = Expr(*k->Kids[1]);
      if (!h->IsOrdinal()) Fail("Ordinal value expected in a set", *k->Kids[1]);
      Emit(TOp::SetAddRange);
    } else {
      Emit(TOp::SetAdd);
    }
  }
  if (expected && expected->Kind == TTypeKind::Set) return expected;
  if (!elem || elem->Kind == TTypeKind::Integer) return TSetByte;
  TType* s = Pool->Make(TTypeKind::Set);
  s->Elem = elem;
  return s;
}

bool TCompiler::WithLookup(const std::string& name, int& withIndex, int& field,
                           const THostProperty** prop, std::vector<const THostFunction*>* methods) {
  for (int i = static_cast<int>(Withs.size()) - 1; i >= 0; --i) {
    TType* t = Withs[i].Type;
    if (t->Kind == TTypeKind::Record) {
      int f = t->FieldIndex(name);
      if (f >= 0) {
        withIndex = i;
        field = f;
        return true;
      }
    } else if (t->Kind == TTypeKind::Class) {
      if (const THostProperty* p = FindProp(t->Class, name)) {
        withIndex = i;
        field = -1;
        if (prop) *prop = p;
        return true;
      }
      auto ms = FindMeths(t->Class, name);
      if (!ms.empty()) {
        withIndex = i;
        field = -2;
        if (methods) *methods = ms;
        return true;
      }
    }
  }
  return false;
}

void TCompiler::LoadWithBase(const TWith& w) {
  Emit(TOp::LoadL, w.Slot);
  if (w.IsRef) Emit(TOp::Deref);
}

void TCompiler::LoadVar(const TSymbol& s) {
  int cur = Ctx.back().Level;
  if (s.Level == -1)
    Emit(TOp::LoadL, s.Slot);
  else if (s.Level == 0)
    Emit(TOp::LoadG, s.Slot);
  else if (s.Level == cur)
    Emit(s.IsRef ? TOp::LoadRef : TOp::LoadL, s.Slot);
  else {
    Emit(TOp::LoadU, cur - s.Level, s.Slot);
    if (s.IsRef) Emit(TOp::Deref);
  }
}

void TCompiler::StoreVar(const TSymbol& s) {
  int cur = Ctx.back().Level;
  if (s.Level == -1)
    Emit(TOp::StoreL, s.Slot);
  else if (s.Level == 0)
    Emit(TOp::StoreG, s.Slot);
  else if (s.Level == cur)
    Emit(s.IsRef ? TOp::StoreRef : TOp::StoreL, s.Slot);
  else if (s.IsRef) {
    Emit(TOp::LoadU, cur - s.Level, s.Slot);
    Emit(TOp::StoreInd);
  } else {
    Emit(TOp::StoreU, cur - s.Level, s.Slot);
  }
}

void TCompiler::AddressVar(const TSymbol& s) {
  int cur = Ctx.back().Level;
  if (s.Level == -1)
    Emit(TOp::AddrL, s.Slot);
  else if (s.Level == 0)
    Emit(TOp::AddrG, s.Slot);
  else if (s.Level == cur)
    Emit(s.IsRef ? TOp::LoadL : TOp::AddrL, s.Slot);
  else
    Emit(s.IsRef ? TOp::LoadU : TOp::AddrU, cur - s.Level, s.Slot);
}

TType* TCompiler::Load(const TNode& n, bool wantValue) {
  switch (n.Kind) {
  case TNodeKind::Name:
    return LoadName(n, wantValue);
  case TNodeKind::Member:
    return LoadMember(n, wantValue);
  case TNodeKind::Index:
    return LoadIndex(n);
  case TNodeKind::Call: {
    std::vector<const TNode*> args;
    for (size_t i = 1; i < n.Kids.size(); ++i)
      args.push_back(n.Kids[i].get());
    return CallNode(*n.Kids[0], args, n, wantValue);
  }
  default:
    return Expr(n);
  }
}

TType* TCompiler::LoadName(const TNode& n, bool wantValue) {
  int wi = 0, field = 0;
  const THostProperty* prop = nullptr;
  std::vector<const THostFunction*> methods;
  if (WithLookup(n.Name, wi, field, &prop, &methods)) {
    LoadWithBase(Withs[wi]);
    if (field >= 0) {
      Emit(TOp::Field, field);
      return Withs[wi].Type->Fields[field].Type;
    }
    if (field == -1) {
      if (prop->IndexType) Fail("Index expected for property '" + prop->Name + "'", n);
      if (!prop->Get && !Probing) Fail("Property '" + prop->Name + "' cannot be read", n);
      Emit(TOp::GetProp, HostPropIndex(prop));
      return PropertyType(*prop);
    }
    return CallHost(methods, {}, n, wantValue, TOp::CallMethod);
  }
  TSymbol* s = Find(n.Name);
  if (!s) Fail("Unknown identifier '" + n.Name + "'", n);
  s->Used = true;
  switch (s->Kind) {
  case TSymKind::Const:
    if (s->Value.Tag == TTag::Int && s->Value.I >= INT32_MIN && s->Value.I <= INT32_MAX)
      Emit(TOp::PushInt, static_cast<int32_t>(s->Value.I));
    else
      Emit(TOp::PushConst, AddConst(s->Value));
    return s->Type;
  case TSymKind::Var:
    LoadVar(*s);
    return s->Type;
  case TSymKind::Proc:
    return CallScript(*s, {}, n, wantValue);
  case TSymKind::Host:
    return CallHost(s->Overloads, {}, n, wantValue, TOp::CallHost);
  case TSymKind::Intrinsic:
    return Intrinsic(s->Intrinsic, {}, n, wantValue);
  case TSymKind::Type:
    break;
  }
  Fail("Expression expected but type '" + n.Name + "' found", n);
}

TType* TCompiler::ClassType(const TClassDef* c) {
  for (size_t i = 0; i < Scopes.size() && i < 2; ++i) {
    auto it = Scopes[i].find(ScopeKey(i, c->Name));
    if (it != Scopes[i].end() && it->second.Kind == TSymKind::Type &&
        it->second.Type->Kind == TTypeKind::Class)
      return it->second.Type;
  }
  TType* t = Pool->Make(TTypeKind::Class, c->Name);
  t->Class = c;
  return t;
}

const TClassDef* TCompiler::ClassOfNode(const TNode& n) {
  if (n.Kind != TNodeKind::Name) return nullptr;
  TSymbol* s = Find(n.Name);
  if (s && s->Kind == TSymKind::Type && s->Type->Kind == TTypeKind::Class) return s->Type->Class;
  return nullptr;
}

TType* TCompiler::LoadMember(const TNode& n, bool wantValue, const THostProperty** indexed) {
  const TNode& base = *n.Kids[0];
  if (const TClassDef* cls = ClassOfNode(base)) {
    auto ms = FindMeths(cls, n.Name);
    if (ms.empty()) Fail("Unknown method '" + n.Name + "' of class '" + cls->Name + "'", n);
    return CallHost(ms, {}, n, wantValue, TOp::CallCtor, cls);
  }
  TType* bt = Load(base);
  if (bt->Kind == TTypeKind::Variant) {
    if (n.Name == "length") {
      VarOp(TVarOp::Length);
      return TInt64;
    }
    Emit(TOp::Var, static_cast<int>(TVarOp::GetMember), AddConst(TValue::Str(n.Name)), 0,
         Opt.CaseSensitive ? 1 : 0);
    return TVarT;
  }
  if (bt->Kind == TTypeKind::Record) {
    int f = bt->FieldIndex(n.Name);
    if (f < 0) Fail("Unknown field '" + n.Name + "'", n);
    Emit(TOp::Field, f);
    return bt->Fields[f].Type;
  }
  if (bt->Kind == TTypeKind::Class) {
    if (const THostProperty* p = FindProp(bt->Class, n.Name)) {
      if (p->IndexType) {
        if (!indexed) Fail("Index expected for property '" + p->Name + "'", n);
        *indexed = p;
        return PropertyType(*p);
      }
      if (!p->Get && !Probing) Fail("Property '" + p->Name + "' cannot be read", n);
      Emit(TOp::GetProp, HostPropIndex(p));
      return PropertyType(*p);
    }
    auto ms = FindMeths(bt->Class, n.Name);
    if (ms.empty()) Fail("Unknown member '" + n.Name + "' of class '" + bt->Class->Name + "'", n);
    return CallHost(ms, {}, n, wantValue, TOp::CallMethod);
  }
  Fail("Record or object expected before '." + n.Name + "'", n);
}

TType* TCompiler::ElemType(TType* t, const TNode& at) {
  switch (t->Kind) {
  case TTypeKind::String:
    return TChar;
  case TTypeKind::StaticArray:
  case TTypeKind::DynArray:
  case TTypeKind::OpenArray:
    return t->Elem;
  default:
    Fail("Array type required", at);
  }
}

// An array variable of this frame or a global, reachable without a reference.
TCompiler::TSymbol* TCompiler::DirectArray(const TNode& base) {
  int wi, field;
  if (base.Kind != TNodeKind::Name || WithLookup(base.Name, wi, field, nullptr, nullptr))
    return nullptr;
  TSymbol* s = Find(base.Name);
  if (s && s->Kind == TSymKind::Var && !s->IsRef &&
      (s->Type->Kind == TTypeKind::StaticArray || s->Type->Kind == TTypeKind::DynArray) &&
      (s->Level == 0 || s->Level == -1 || s->Level == Ctx.back().Level))
    return s;
  return nullptr;
}

TType* TCompiler::LoadIndex(const TNode& n) {
  const TNode& base = *n.Kids[0];
  TType* t;
  const THostProperty* prop = nullptr;
  size_t first = 1;
  TSymbol* direct = DirectArray(base);
  int wi = 0, field = 0;
  const THostProperty* withProp = nullptr;
  if (base.Kind == TNodeKind::Name && WithLookup(base.Name, wi, field, &withProp, nullptr) &&
      field == -1 && withProp->IndexType) {
    // Items[i] inside "with obj do"
    LoadWithBase(Withs[wi]);
    prop = withProp;
    t = PropertyType(*prop);
  } else if (direct) {
    // a[i] straight from the variable, without copying the array reference
    direct->Used = true;
    t = direct->Type;
    const TNode& ix = *n.Kids[1];
    if (t->Kind == TTypeKind::StaticArray) {
      TType* xt = Expr(ix);
      if (!Assignable(xt, t->IndexType) && !(xt->IsOrdinal() && t->IndexType->Kind == xt->Kind))
        Fail("Incompatible index type", ix);
    } else {
      ExprTo(ix, TInt64);
    }
    Emit(direct->Level == 0 ? TOp::LoadElemG : TOp::LoadElemL, direct->Slot,
         t->Kind == TTypeKind::StaticArray ? static_cast<int32_t>(t->Low) : 0);
    t = t->Elem;
    first = 2;
  } else if (base.Kind == TNodeKind::Member && n.Kids.size() == 2 &&
             TypeOfNode(*base.Kids[0])->Kind == TTypeKind::Variant && base.Name != "length") {
    // obj.Items[i] of an object in a variant: read by name when running
    Load(*base.Kids[0]);
    ExprTo(*n.Kids[1], TVarT);
    Emit(TOp::Var, static_cast<int>(TVarOp::CallMember), AddConst(TValue::Str(base.Name)), 1,
         Opt.CaseSensitive ? 1 : 0);
    return TVarT;
  } else if (base.Kind == TNodeKind::Member) {
    t = LoadMember(base, true, &prop);
  } else {
    t = Load(base);
  }
  for (size_t i = first; i < n.Kids.size(); ++i) {
    const TNode& ix = *n.Kids[i];
    if (t->Kind == TTypeKind::Variant) {
      ExprTo(ix, TInt64);
      VarOp(TVarOp::Index);
      continue;
    }
    if (!prop && t->Kind == TTypeKind::Class) {
      prop = t->Class->FindDefaultProperty();
      if (!prop) Fail("Class '" + t->Class->Name + "' has no default property", n);
    }
    if (prop) {
      PropertyType(*prop);
      TType* it = PropTypes[prop].second;
      ExprTo(ix, it);
      if (!prop->Get && !Probing) Fail("Property '" + prop->Name + "' cannot be read", n);
      Emit(TOp::GetIdxProp, HostPropIndex(prop));
      t = PropertyType(*prop);
      prop = nullptr;
      continue;
    }
    if (t->Kind == TTypeKind::String) {
      ExprTo(ix, TInt64);
      if (Opt.ZeroBasedStrings) Emit(TOp::AddIK, 0, 1);
      Emit(TOp::StrChar);
      t = TChar;
      continue;
    }
    TType* et = ElemType(t, n);
    if (t->Kind == TTypeKind::StaticArray) {
      TType* xt = Expr(ix);
      if (!Assignable(xt, t->IndexType) && !(xt->IsOrdinal() && t->IndexType->Kind == xt->Kind))
        Fail("Incompatible index type", ix);
      Emit(TOp::Elem, static_cast<int32_t>(t->Low));
    } else {
      ExprTo(ix, TInt64);
      Emit(TOp::Elem, 0);
    }
    t = et;
  }
  return t;
}

TType* TCompiler::Address(const TNode& n) {
  switch (n.Kind) {
  case TNodeKind::Name: {
    int wi = 0, field = 0;
    if (WithLookup(n.Name, wi, field, nullptr, nullptr)) {
      if (field < 0) Fail("Variable required", n);
      Emit(Withs[wi].IsRef ? TOp::LoadL : TOp::AddrL, Withs[wi].Slot);
      Emit(TOp::AddrField, field);
      return Withs[wi].Type->Fields[field].Type;
    }
    TSymbol* s = Find(n.Name);
    if (!s) Fail("Unknown identifier '" + n.Name + "'", n);
    s->Used = true;
    if (s->Kind == TSymKind::Var) {
      AddressVar(*s);
      return s->Type;
    }
    if (s->Kind == TSymKind::Proc && s->Sig->Result) {
      for (size_t c = Ctx.size(); c-- > 0;)
        if (Ctx[c].Index == s->Proc) {
          int hops = Ctx.back().Level - Ctx[c].Level;
          if (hops == 0)
            Emit(TOp::AddrL, Ctx[c].ResultSlot);
          else
            Emit(TOp::AddrU, hops, Ctx[c].ResultSlot);
          return s->Sig->Result;
        }
    }
    Fail("Variable required", n);
  }
  case TNodeKind::Member: {
    TType* bt = Address(*n.Kids[0]);
    if (bt->Kind != TTypeKind::Record) Fail("Variable required", n);
    int f = bt->FieldIndex(n.Name);
    if (f < 0) Fail("Unknown field '" + n.Name + "'", n);
    Emit(TOp::AddrField, f);
    return bt->Fields[f].Type;
  }
  case TNodeKind::Index: {
    TType* t = Address(*n.Kids[0]);
    for (size_t i = 1; i < n.Kids.size(); ++i) {
      if (t->Kind == TTypeKind::String || t->Kind == TTypeKind::Class) Fail("Variable required", n);
      TType* et = ElemType(t, n);
      const TNode& ix = *n.Kids[i];
      if (t->Kind == TTypeKind::StaticArray) {
        TType* xt = Expr(ix);
        if (!Assignable(xt, t->IndexType) && !(xt->IsOrdinal() && t->IndexType->Kind == xt->Kind))
          Fail("Incompatible index type", ix);
        Emit(TOp::AddrElem, static_cast<int32_t>(t->Low));
      } else {
        ExprTo(ix, TInt64);
        Emit(TOp::AddrElem, 0);
      }
      t = et;
    }
    return t;
  }
  default:
    Fail("Variable required", n);
  }
}

void TCompiler::Store(const TNode& target, TType* valueType) {
  switch (target.Kind) {
  case TNodeKind::Name: {
    int wi = 0, field = 0;
    const THostProperty* prop = nullptr;
    if (WithLookup(target.Name, wi, field, &prop, nullptr)) {
      if (field >= 0) {
        Address(target);
        Emit(TOp::StoreInd);
        return;
      }
      if (field == -1) {
        if (!prop->Set) Fail("Property '" + prop->Name + "' cannot be written", target);
        LoadWithBase(Withs[wi]);
        Emit(TOp::SetProp, HostPropIndex(prop));
        return;
      }
      Fail("Variable required", target);
    }
    TSymbol* s = Find(target.Name);
    if (s && s->Kind == TSymKind::Var) {
      s->Used = true;
      StoreVar(*s);
      return;
    }
    if (s && s->Kind == TSymKind::Const)
      Fail("Cannot assign to the constant '" + target.Name + "'", target);
    Address(target);
    Emit(TOp::StoreInd);
    return;
  }
  case TNodeKind::Member: {
    const TNode& base = *target.Kids[0];
    TType* bt = Probe([&] { return Load(base); });
    if (bt->Kind == TTypeKind::Variant) {
      Load(base);
      Emit(TOp::Var, static_cast<int>(TVarOp::SetMember), AddConst(TValue::Str(target.Name)), 0,
           Opt.CaseSensitive ? 1 : 0);
      return;
    }
    if (bt->Kind == TTypeKind::Class) {
      const THostProperty* p = FindProp(bt->Class, target.Name);
      if (!p)
        Fail("Unknown property '" + target.Name + "' of class '" + bt->Class->Name + "'", target);
      if (p->IndexType) Fail("Index expected for property '" + p->Name + "'", target);
      if (!p->Set) Fail("Property '" + p->Name + "' cannot be written", target);
      Load(base);
      Emit(TOp::SetProp, HostPropIndex(p));
      return;
    }
    Address(target);
    Emit(TOp::StoreInd);
    return;
  }
  case TNodeKind::Index: {
    const TNode& base = *target.Kids[0];
    if (target.Kids.size() == 2) {
      const THostProperty* prop = nullptr;
      int wi = 0, field = 0;
      if (base.Kind == TNodeKind::Name && WithLookup(base.Name, wi, field, &prop, nullptr) &&
          field == -1 && prop->IndexType) {
        if (!prop->Set) Fail("Property '" + prop->Name + "' cannot be written", target);
        LoadWithBase(Withs[wi]);
        PropertyType(*prop);
        ExprTo(*target.Kids[1], PropTypes[prop].second);
        Emit(TOp::SetIdxProp, HostPropIndex(prop));
        return;
      }
      prop = nullptr;
      TType* bt = Probe([&] {
        return base.Kind == TNodeKind::Member ? LoadMember(base, true, &prop) : Load(base);
      });
      if (prop || bt->Kind == TTypeKind::Class) {
        if (!prop) {
          prop = bt->Class->FindDefaultProperty();
          if (!prop) Fail("Class '" + bt->Class->Name + "' has no default property", target);
          Load(base);
        } else {
          LoadMember(base, true, &prop);
        }
        if (!prop->Set) Fail("Property '" + prop->Name + "' cannot be written", target);
        PropertyType(*prop);
        ExprTo(*target.Kids[1], PropTypes[prop].second);
        Emit(TOp::SetIdxProp, HostPropIndex(prop));
        return;
      }
      if (bt->Kind == TTypeKind::String) {
        Address(base);
        ExprTo(*target.Kids[1], TInt64);
        if (Opt.ZeroBasedStrings) Emit(TOp::AddIK, 0, 1);
        Emit(TOp::StoreStrChar);
        return;
      }
      if (bt->Kind == TTypeKind::Variant) {
        // the array is shared: storing into it needs no address
        Load(base);
        ExprTo(*target.Kids[1], TInt64);
        VarOp(TVarOp::StoreIndex);
        return;
      }
    }
    if (target.Kids.size() == 2) {
      if (TSymbol* direct = DirectArray(base)) {
        TType* t = direct->Type;
        const TNode& ix = *target.Kids[1];
        if (t->Kind == TTypeKind::StaticArray) {
          TType* xt = Expr(ix);
          if (!Assignable(xt, t->IndexType) && !(xt->IsOrdinal() && t->IndexType->Kind == xt->Kind))
            Fail("Incompatible index type", ix);
        } else {
          ExprTo(ix, TInt64);
        }
        direct->Used = true;
        Emit(direct->Level == 0 ? TOp::StoreElemG : TOp::StoreElemL, direct->Slot,
             t->Kind == TTypeKind::StaticArray ? static_cast<int32_t>(t->Low) : 0);
        return;
      }
    }
    Address(target);
    Emit(TOp::StoreInd);
    (void)valueType;
    return;
  }
  default:
    Fail("Variable required", target);
  }
}

} // namespace kv::script

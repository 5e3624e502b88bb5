#include "scripting/engine/vm.h"

#include "scripting/engine/variant.h"

#include "scripting/engine/exceptionobj.h"
#include "scripting/engine/library.h"
#include "scripting/engine/textformat.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace kv::script {

namespace {
constexpr size_t kStackMargin = 4096;

// w: the width in bytes (1, 2 or 4; anything else keeps all 64 bits), plus
// 0x10 when signed. Shifts instead of a switch: this sits on the hot paths.
[[gnu::always_inline]] inline int64_t WrapInt(int64_t v, uint8_t w) {
  if (w == 0x14) return static_cast<int32_t>(v); // Integer, by far the most common
  const unsigned bytes = w & 0xFu;
  if (bytes == 0 || bytes >= 8) return v;
  const unsigned shift = 64 - bytes * 8;
  const uint64_t up = static_cast<uint64_t>(v) << shift;
  return (w & 0x10) ? static_cast<int64_t>(up) >> shift : static_cast<int64_t>(up >> shift);
}

int StrCompare(const TValue& a, const TValue& b) {
  int c = a.AsString().compare(b.AsString());
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// The value stack is reserved from the system: its pages arrive zeroed (valid
// empty values) and only those a run touches cost anything.
void* ReserveZeroed(size_t bytes) {
#ifdef _WIN32
  return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
#else
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return p == MAP_FAILED ? nullptr : p;
#endif
}

void ReleaseReserved(void* p, size_t bytes) {
#ifdef _WIN32
  (void)bytes;
  VirtualFree(p, 0, MEM_RELEASE);
#else
  munmap(p, bytes);
#endif
}

// Slots above the stack top never hold heap values, so a push needs no release.
// Resizes a dynamic array of `count` dimensions (lengths in dims), each
// level an array of its own; the innermost elements are filled with `fill`.
void ResizeDims(TValue& target, const int64_t* dims, int count, const TValue& fill) {
  const int64_t n = dims[0] < 0 ? 0 : dims[0];
  if (n == 0) {
    target = TValue::EmptyOf(TTag::Agg);
    return;
  }
  auto* a = target.Tag == TTag::Agg ? static_cast<TAggCell*>(target.H) : nullptr;
  if (!a || a->Rc > 1) {
    TValue copy = NewAgg(0, false);
    if (a) static_cast<TAggCell*>(copy.H)->Items = a->Items;
    target = std::move(copy);
    a = static_cast<TAggCell*>(target.H);
  }
  a->Items.resize(static_cast<size_t>(n), count == 1 ? fill : TValue::EmptyOf(TTag::Agg));
  if (count > 1)
    for (TValue& item : a->Items)
      ResizeDims(item, dims + 1, count - 1, fill);
}

[[gnu::always_inline]] inline void PushCopy(TValue*& sp, const TValue& v) {
  sp->Tag = v.Tag;
  sp->I = v.I;
  if (v.IsHeap() && v.H) ++v.H->Rc;
  ++sp;
}

const uint64_t* SetBits(const TValue& v) {
  static const uint64_t empty[4] = {0, 0, 0, 0};
  return (v.Tag == TTag::Set && v.H) ? static_cast<TSetCell*>(v.H)->Bits : empty;
}
} // namespace

bool TScriptCallback::Invoke(const std::vector<TValue>& args, TValue* result) const {
  if (!Assigned()) return false;
  return Vm->Call(Proc, args, result);
}

const TRuntimeError& TScriptCallback::Error() const {
  static const TRuntimeError none;
  return Vm ? Vm->LastError() : none;
}

TVm::TVm(std::shared_ptr<const TCompiledCode> code) : CodeRef(std::move(code)), C(CodeRef.get()) {
  Globals = C->GlobalInit;
  // Zero bytes are valid empty values; untouched pages cost nothing.
  Stack = static_cast<TValue*>(ReserveZeroed(kStackSlots * sizeof(TValue)));
  if (!Stack) throw std::bad_alloc();
  Sp = Stack;
  StackEnd = Stack + kStackSlots;
  if (C->Library) ExceptionClass = C->Library->FindClass("Exception");
}

TVm::~TVm() {
  while (Sp > Stack)
    (--Sp)->Release();
  Tries.clear();
  Globals.clear();
  ReleaseReserved(Stack, kStackSlots * sizeof(TValue));
}

TValue* TVm::Global(const std::string& name) {
  int i = C->FindGlobal(name);
  return i < 0 ? nullptr : &Globals[static_cast<size_t>(i)];
}

TScriptCallback TVm::MakeCallback(const TValue& procValue) {
  if (procValue.Tag != TTag::Proc || procValue.I < 0) return {};
  return TScriptCallback(shared_from_this(), static_cast<int>(procValue.I));
}

TValue TVm::MakeExceptionObject(const std::string& text) const {
  if (!ExceptionClass) return TValue::EmptyOf(TTag::Obj);
  return NewObject(new TExceptionObject{text}, ExceptionClass, true);
}

TValue TVm::NewException(const std::string& message) const {
  return MakeExceptionObject(message);
}

const TValue* TVm::ThrownValue(const TValue& obj) const {
  const TClassDef* cls = ObjectClass(obj);
  if (!cls || !ExceptionClass || !cls->InheritsFrom(ExceptionClass) || !ObjectPtr(obj))
    return nullptr;
  auto* e = static_cast<TExceptionObject*>(ObjectPtr(obj));
  return e->HasThrown ? &e->Thrown : nullptr;
}

std::string TVm::MessageOf(const TValue& obj) const {
  const TClassDef* cls = ObjectClass(obj);
  if (cls && ExceptionClass && cls->InheritsFrom(ExceptionClass))
    return static_cast<TExceptionObject*>(ObjectPtr(obj))->Message;
  return cls ? cls->Name : std::string("Exception");
}

TRuntimeError TVm::CurrentPos() const {
  TRuntimeError pos;
  if (Frames.empty()) return pos;
  const TFrame& f = Frames.back();
  const TProcCode* p = f.Proc;
  int at = static_cast<int>(f.Ip - p->Code.data()) - 1;
  if (at < 0) at = 0;
  pos.Proc = static_cast<int>(p - C->Procs.data());
  pos.Pos = at;
  if (at < static_cast<int>(p->Lines.size())) {
    pos.Line = p->Lines[at];
    pos.Col = p->Cols[at];
  }
  return pos;
}

void TVm::PushFrame(int proc, int parent) {
  const TProcCode& p = C->Procs[static_cast<size_t>(proc)];
  if (Frames.size() >= kMaxFrames || Sp + p.NumLocals + kStackMargin > StackEnd)
    throw TScriptError("Stack overflow");
  TValue* bp = Sp - p.NumParams;
  for (const TValue& v : p.LocalInit)
    *Sp++ = v;
  Frames.push_back({&p, p.Code.data(), bp, parent, true});
}

void TVm::Cleanup(size_t base, TValue* sp) {
  while (!Tries.empty() && Tries.back().RunDepth == RunDepth)
    Tries.pop_back();
  Frames.resize(base);
  while (Sp > sp)
    (--Sp)->Release();
}

bool TVm::RunMain() {
  return RunTop(0, {}, nullptr);
}

bool TVm::Call(int proc, const std::vector<TValue>& args, TValue* result) {
  if (proc < 0 || proc >= static_cast<int>(C->Procs.size()) || proc == 0) {
    Error = {"Unknown procedure", proc, -1, 0, 0};
    return false;
  }
  const TProcCode& p = C->Procs[static_cast<size_t>(proc)];
  if (static_cast<int>(args.size()) != p.NumParams || p.Level > 1) {
    Error = {"Invalid call of procedure '" + p.Name + "'", proc, -1, 0, 0};
    return false;
  }
  return RunTop(proc, args, result);
}

bool TVm::RunTop(int proc, const std::vector<TValue>& args, TValue* result) {
  if (RunDepth == 0) {
    StopFlag = false;
    Error = {};
  }
  size_t base = Frames.size();
  TValue* sp0 = Sp;
  if (RunDepth >= kMaxRunDepth) {
    // script -> host -> script ... would otherwise exhaust the native stack
    Error = {"Stack overflow", proc, 0, 0, 0};
    return false;
  }
  ++RunDepth;
  bool ok = false;
  try {
    if (Sp + args.size() + kStackMargin > StackEnd) throw TScriptError("Stack overflow");
    for (const TValue& a : args)
      *Sp++ = a;
    PushFrame(proc, -1);
    Exec(base);
    if (C->Procs[static_cast<size_t>(proc)].IsFunction) {
      if (result) *result = std::move(Sp[-1]);
      (--Sp)->Release();
    }
    ok = true;
  } catch (TRaise& r) {
    Error = r.Pos;
    Error.Text = r.Text;
    Cleanup(base, sp0);
  } catch (TScriptError& e) { // raised before any frame ran
    Error = {e.what(), proc, 0, 0, 0};
    Cleanup(base, sp0);
  } catch (TStop&) {
    TRuntimeError pos = CurrentPos();
    Cleanup(base, sp0);
    --RunDepth;
    if (RunDepth > 0) throw;
    Error = pos;
    Error.Text = "Script stopped";
    return false;
  } catch (THalt&) {
    Cleanup(base, sp0);
    --RunDepth;
    if (RunDepth > 0) throw;
    return true;
  }
  --RunDepth;
  return ok;
}

void TVm::Exec(size_t base) {
  for (;;) {
    TRaise r;
    try {
      Loop();
      return;
    } catch (TRaise& e) {
      r = std::move(e);
    } catch (TScriptError& e) {
      r.Text = e.what();
      if (!e.ExceptionClass.empty() && C->Library)
        if (const TClassDef* cls = C->Library->FindClass(e.ExceptionClass))
          r.Obj = NewObject(new TExceptionObject{r.Text}, cls, true);
    } catch (std::bad_alloc&) {
      r.Text = "Out of memory";
    } catch (std::length_error&) {
      r.Text = "Out of memory";
    }
    if (!r.HasPos) {
      r.Pos = CurrentPos();
      r.HasPos = true;
    }
    if (Frames.size() <= base || !Unwind(r)) throw r;
  }
}

bool TVm::Unwind(TRaise& r) {
  while (!Tries.empty() && Tries.back().RunDepth == RunDepth) {
    TTryEntry e = std::move(Tries.back());
    Tries.pop_back();
    if (e.Kind != tkExcept && e.Kind != tkFinally) continue;
    Frames.resize(e.Frame + 1);
    while (Sp > e.Sp)
      (--Sp)->Release();
    TFrame& f = Frames.back();
    f.Ip = f.Proc->Code.data() + e.HandlerPc;
    TTryEntry s;
    s.Kind = e.Kind == tkExcept ? tkExceptState : tkFinallyState;
    s.Frame = e.Frame;
    s.Sp = e.Sp;
    s.RunDepth = RunDepth;
    s.HasExc = true;
    if (r.Obj.Tag != TTag::Obj || !r.Obj.H) r.Obj = MakeExceptionObject(r.Text);
    s.Exc = r.Obj;
    s.Text = r.Text;
    s.Pos = r.Pos;
    Tries.push_back(std::move(s));
    return true;
  }
  return false;
}

TVm::TTryEntry* TVm::CurrentExceptState() {
  for (size_t i = Tries.size(); i-- > 0;) {
    if (Tries[i].RunDepth != RunDepth) break;
    if (Tries[i].Kind == tkExceptState) return &Tries[i];
  }
  return nullptr;
}

const TInstr* TVm::Leave(int blocks, int target) {
  const TFrame* fr = &Frames.back();
  for (int k = blocks; k > 0; --k) {
    if (Tries.empty()) break;
    TTryEntry e = std::move(Tries.back());
    Tries.pop_back();
    if (e.Kind == tkFinally) {
      TTryEntry s;
      s.Kind = tkFinallyState;
      s.Frame = e.Frame;
      s.Sp = e.Sp;
      s.RunDepth = RunDepth;
      s.LeaveBlocks = k - 1;
      s.LeaveTarget = target;
      Tries.push_back(std::move(s));
      return fr->Proc->Code.data() + e.HandlerPc;
    }
  }
  return fr->Proc->Code.data() + target;
}

void TVm::WriteValue(const TInstr& in) {
  int flags = in.B;
  int64_t prec = -1, width = 0;
  if (flags & 2) prec = (--Sp)->I;
  if (flags & 1) width = (--Sp)->I;
  TValue v = std::move(Sp[-1]);
  (--Sp)->Release();
  std::string text;
  switch (in.A) {
  case 0:
    text = std::to_string(v.I);
    break;
  case 8:
    text = std::to_string(static_cast<uint64_t>(v.I));
    break;
  case 1:
    text = FormatWriteFloat(
        v.F, (flags & 1) ? static_cast<int>(std::clamp<int64_t>(width, 0, 4096)) : -1,
        static_cast<int>(std::clamp<int64_t>(prec, -1, 1000)));
    break;
  case 2:
    text = v.AsString();
    break;
  case 3:
    text = std::string(1, static_cast<char>(v.I));
    break;
  case 4:
    text = v.I ? "TRUE" : "FALSE";
    break;
  case 6:
    text = VarToStr(v);
    break;
  case 7:
    text = VarToText(v, kVarVb);
    break;
  default:
    break;
  }
  if (width > 0 && static_cast<int64_t>(text.size()) < width && width < 4096)
    text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
  if (flags & kWriteToText)
    *Sp++ = TValue::Str(text);
  else if (Output)
    Output(text);
}

// One handler per instruction reads best unwrapped.
// clang-format off
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wunused-label" // the line check, in the loop without a hook
#define CASE(x)                                                                                \
  case TOp::x:                                                                                 \
  L_##x:
// With a line hook every instruction passes the check of its statement mark
// first; without one the dispatch pays nothing for lines.
#define DISPATCH                                                                               \
  {                                                                                            \
    if constexpr (Hook)                                                                        \
      goto L_LineCheck;                                                                        \
    else                                                                                       \
      goto* kLabels[static_cast<uint8_t>(ip->Op)];                                             \
  }
#define NEXT                                                                                   \
  {                                                                                            \
    ++ip;                                                                                      \
    DISPATCH;                                                                                  \
  }
// Jump targets are relative to the jumping instruction (the compiler's last
// step), so no code base is kept.
#define JUMP(offset)                                                                           \
  {                                                                                            \
    ip += (offset);                                                                            \
    DISPATCH;                                                                                  \
  }
#define in (*ip)
#define fr (&Frames.back())
// The loop has no handler of its own (one would keep ip and sp out of
// registers): whatever may throw first tells the frame its position and the
// machine its stack top; handlers that allocate (and so may run out of
// memory) do it first of all.
#define SYNC                                                                                   \
  {                                                                                            \
    fr->Ip = ip + 1;                                                                           \
    Sp = sp;                                                                                   \
  }
#define RAISE(e)                                                                               \
  {                                                                                            \
    SYNC;                                                                                      \
    throw e;                                                                                   \
  }
#define FAIL(msg) RAISE(TScriptError(msg))
// Host functions and the like read the machine's stack and may run script
// code or throw.
#define CALL_OUT(stmt)                                                                         \
  {                                                                                            \
    SYNC;                                                                                      \
    stmt;                                                                                      \
    sp = Sp;                                                                                   \
  }

void TVm::Loop() {
  if (HasLineHook)
    LoopFor<true>();
  else
    LoopFor<false>();
}

template <bool Hook> void TVm::LoopFor() {
  // The hot state lives in a few locals: stores through value pointers cannot
  // alias them, so they stay in registers. The machine's Sp is written back
  // before anything outside the loop may read it (SYNC) and when leaving.
  // Fewer locals than callee-saved registers: the rest (frame, constants) is
  // read from the machine where needed.
  const TInstr* ip = Frames.back().Ip;
  TValue* bp = Frames.back().Bp;
  TValue* sp = Sp;
  TValue* const gl = Globals.data();
  // Threaded dispatch: each handler jumps straight to the next one.
  static const void* const kLabels[] = {
      &&L_Nop,
      &&L_PushInt,
      &&L_PushConst,
      &&L_PushNil,
      &&L_Pop,
      &&L_Dup,
      &&L_LoadL,
      &&L_StoreL,
      &&L_LoadG,
      &&L_StoreG,
      &&L_LoadU,
      &&L_StoreU,
      &&L_AddrL,
      &&L_AddrG,
      &&L_AddrU,
      &&L_LoadRef,
      &&L_StoreRef,
      &&L_Deref,
      &&L_StoreInd,
      &&L_Elem,
      &&L_AddrElem,
      &&L_Field,
      &&L_AddrField,
      &&L_StrChar,
      &&L_StoreStrChar,
      &&L_AddI,
      &&L_SubI,
      &&L_MulI,
      &&L_DivI,
      &&L_ModI,
      &&L_NegI,
      &&L_AndI,
      &&L_OrI,
      &&L_XorI,
      &&L_NotI,
      &&L_Shl,
      &&L_Shr,
      &&L_NotB,
      &&L_AddF,
      &&L_SubF,
      &&L_MulF,
      &&L_DivF,
      &&L_NegF,
      &&L_IntToFloat,
      &&L_IntToFloat2,
      &&L_EqI,
      &&L_NeI,
      &&L_LtI,
      &&L_LeI,
      &&L_GtI,
      &&L_GeI,
      &&L_EqF,
      &&L_NeF,
      &&L_LtF,
      &&L_LeF,
      &&L_GtF,
      &&L_GeF,
      &&L_EqS,
      &&L_NeS,
      &&L_LtS,
      &&L_LeS,
      &&L_GtS,
      &&L_GeS,
      &&L_EqRef,
      &&L_NeRef,
      &&L_Concat,
      &&L_CharToStr,
      &&L_Wrap,
      &&L_RangeCheck,
      &&L_Jmp,
      &&L_Jf,
      &&L_Jt,
      &&L_Call,
      &&L_CallHost,
      &&L_CallMethod,
      &&L_CallCtor,
      &&L_GetProp,
      &&L_SetProp,
      &&L_GetIdxProp,
      &&L_SetIdxProp,
      &&L_Ret,
      &&L_Line,
      &&L_SetNew,
      &&L_SetAdd,
      &&L_SetAddRange,
      &&L_SetUnion,
      &&L_SetDiff,
      &&L_SetInter,
      &&L_SetEq,
      &&L_SetNe,
      &&L_SetLe,
      &&L_SetGe,
      &&L_SetIn,
      &&L_SetInclude,
      &&L_SetExclude,
      &&L_MakeArray,
      &&L_MakeDefault,
      &&L_Len,
      &&L_High,
      &&L_SetLen,
      &&L_IncL,
      &&L_IncRef,
      &&L_ForUpL,
      &&L_ForDownL,
      &&L_JmpBack,
      &&L_Try,
      &&L_EndTry,
      &&L_EndTryFinally,
      &&L_EndFinally,
      &&L_Leave,
      &&L_Raise,
      &&L_Reraise,
      &&L_ExcObj,
      &&L_ExcIs,
      &&L_EndExcept,
      &&L_Is,
      &&L_As,
      &&L_Write,
      &&L_IsNil,
      &&L_Halt,
      &&L_AddIK,
      &&L_MulIK,
      &&L_EqIK,
      &&L_NeIK,
      &&L_LtIK,
      &&L_LeIK,
      &&L_GtIK,
      &&L_GeIK,
      &&L_JfEqI,
      &&L_JfNeI,
      &&L_JfLtI,
      &&L_JfLeI,
      &&L_JfGtI,
      &&L_JfGeI,
      &&L_JfEqIK,
      &&L_JfNeIK,
      &&L_JfLtIK,
      &&L_JfLeIK,
      &&L_JfGtIK,
      &&L_JfGeIK,
      &&L_LoadElemL,
      &&L_LoadElemG,
      &&L_AppendL,
      &&L_AppendG,
      &&L_ForUpG,
      &&L_ForDownG,
      &&L_IncG,
      &&L_StoreElemL,
      &&L_StoreElemG,
      &&L_CallInd,
      &&L_ArrCopy,
      &&L_SetLenN,
      &&L_LoadAddIK,
      &&L_StoreLRet,
      &&L_LoadGAddIK,
      &&L_AddToL,
      &&L_AddToG,
      &&L_Sar,
      &&L_RaiseValue,
      &&L_ExcValue,
      &&L_ExcTag,
      &&L_DivU,
      &&L_ModU,
      &&L_LtU,
      &&L_LeU,
      &&L_GtU,
      &&L_GeU,
      &&L_UIntToFloat,
      &&L_UIntToFloat2,
      &&L_Var,
  };
  static_assert(sizeof(kLabels) / sizeof(kLabels[0]) == static_cast<size_t>(TOp::Var) + 1,
                "one handler per instruction");
  for (;;) {
    if constexpr (Hook)
      goto L_LineCheck;
    switch (in.Op) {
  L_LineCheck:
      if (ip->NewLine) {
        fr->Ip = ip + 1;
        CALL_OUT(LineHook(fr->Proc->Lines[static_cast<size_t>(ip - fr->Proc->Code.data())]));
        if (StopFlag)
          RAISE(TStop());
      }
      goto* kLabels[static_cast<uint8_t>(ip->Op)];
    CASE(Nop)
      NEXT;
    CASE(PushInt)
      sp->Tag = TTag::Int;
      sp->I = in.A;
      ++sp;
      NEXT;
    CASE(PushConst)
      PushCopy(sp, C->Consts[static_cast<size_t>(in.A)]);
      NEXT;
    CASE(PushNil)
      sp->Tag = static_cast<TTag>(in.A);
      sp->H = nullptr;
      ++sp;
      NEXT;
    CASE(Pop)
      (--sp)->Release();
      NEXT;
    CASE(Dup)
      *sp = sp[-1];
      ++sp;
      NEXT;
    CASE(LoadL)
      PushCopy(sp, bp[in.A]);
      NEXT;
    CASE(StoreL)
      bp[in.A] = std::move(*--sp);
      if (in.W)
        bp[in.A].I = WrapInt(bp[in.A].I, in.W);
      NEXT;
    CASE(LoadG)
      PushCopy(sp, gl[in.A]);
      NEXT;
    CASE(StoreG) {
      TValue& g = gl[in.A];
      g = std::move(*--sp);
      if (in.W)
        g.I = WrapInt(g.I, in.W);
      NEXT;
    }
    CASE(LoadU)
    CASE(StoreU)
    CASE(AddrU) {
      int f = static_cast<int>(fr - Frames.data());
      for (int h = 0; h < in.A; ++h)
        f = Frames[static_cast<size_t>(f)].Parent;
      TValue& slot = Frames[static_cast<size_t>(f)].Bp[in.B];
      if (in.Op == TOp::LoadU)
        *sp++ = slot;
      else if (in.Op == TOp::StoreU)
        slot = std::move(*--sp);
      else
        *sp++ = TValue::Ref(&slot);
      NEXT;
    }
    CASE(AddrL)
      *sp++ = TValue::Ref(&bp[in.A]);
      NEXT;
    CASE(AddrG)
      *sp++ = TValue::Ref(&gl[in.A]);
      NEXT;
    CASE(LoadRef)
      *sp++ = *bp[in.A].R;
      NEXT;
    CASE(StoreRef)
      *bp[in.A].R = std::move(*--sp);
      NEXT;
    CASE(Deref) {
      {
        TValue v = *sp[-1].R;
        sp[-1] = std::move(v);
      }
      NEXT;
    }
    CASE(StoreInd) {
      TValue* target = sp[-1].R;
      *target = std::move(sp[-2]);
      sp -= 2;
      sp->Release();
      sp[1].Release();
      NEXT;
    }
    CASE(Elem) {
      {
        int64_t i = sp[-1].I - in.A;
        --sp;
        TValue& c = sp[-1];
        auto* a = static_cast<TAggCell*>(c.H);
        if (!a || i < 0 || i >= static_cast<int64_t>(a->Items.size()))
          RAISE(TScriptError("Index out of range (" + std::to_string(i + in.A) + ")", "ERangeError"));
        TValue item = a->Items[static_cast<size_t>(i)];
        c = std::move(item);
      }
      NEXT;
    }
    CASE(AddrElem) {
      SYNC; // allocates
      int64_t i = sp[-1].I - in.A;
      --sp;
      TValue* target = sp[-1].R;
      if (target->Tag != TTag::Agg || !target->H)
        RAISE(TScriptError("Index out of range (" + std::to_string(i + in.A) + ")", "ERangeError"));
      TAggCell* a = UniqueAgg(*target);
      if (i < 0 || i >= static_cast<int64_t>(a->Items.size()))
        RAISE(TScriptError("Index out of range (" + std::to_string(i + in.A) + ")", "ERangeError"));
      sp[-1] = TValue::Ref(&a->Items[static_cast<size_t>(i)]);
      NEXT;
    }
    CASE(Field) {
      {
        auto* a = static_cast<TAggCell*>(sp[-1].H);
        TValue item = a->Items[static_cast<size_t>(in.A)];
        sp[-1] = std::move(item);
      }
      NEXT;
    }
    CASE(AddrField) {
      SYNC; // allocates
      TValue* target = sp[-1].R;
      TAggCell* a = UniqueAgg(*target);
      sp[-1] = TValue::Ref(&a->Items[static_cast<size_t>(in.A)]);
      NEXT;
    }
    CASE(StrChar) {
      int64_t i = sp[-1].I;
      --sp;
      const std::string& s = sp[-1].AsString();
      if (i < 1 || i > static_cast<int64_t>(s.size()))
        RAISE(TScriptError("Index out of range (" + std::to_string(i) + ")", "ERangeError"));
      int64_t ch = static_cast<unsigned char>(s[static_cast<size_t>(i - 1)]);
      sp[-1] = TValue::Int(ch);
      NEXT;
    }
    CASE(StoreStrChar) {
      SYNC; // allocates
      int64_t i = sp[-1].I;
      TValue* target = sp[-2].R;
      int64_t ch = sp[-3].I;
      sp -= 3;
      sp->Release();
      if (target->Tag != TTag::Str || i < 1 || i > static_cast<int64_t>(target->AsString().size()))
        RAISE(TScriptError("Index out of range (" + std::to_string(i) + ")", "ERangeError"));
      target->MutableString()[static_cast<size_t>(i - 1)] = static_cast<char>(ch);
      NEXT;
    }
#define INT_BINOP(op)                                                                          \
  sp[-2].I = static_cast<int64_t>(static_cast<uint64_t>(sp[-2].I) op static_cast<uint64_t>(sp[-1].I)); \
  --sp;                                                                                        \
  NEXT;
    CASE(AddI) INT_BINOP(+)
    CASE(SubI) INT_BINOP(-)
    CASE(MulI) INT_BINOP(*)
    CASE(AndI) INT_BINOP(&)
    CASE(OrI) INT_BINOP(|)
    CASE(XorI) INT_BINOP(^)
#undef INT_BINOP
    CASE(DivI)
    CASE(ModI) {
      int64_t b = sp[-1].I, a = sp[-2].I;
      if (b == 0)
        RAISE(TScriptError("Division by zero", "EDivByZero"));
      int64_t r;
      if (b == -1)
        r = in.Op == TOp::DivI ? static_cast<int64_t>(0 - static_cast<uint64_t>(a)) : 0;
      else
        r = in.Op == TOp::DivI ? a / b : a % b;
      --sp;
      sp[-1].I = r;
      NEXT;
    }
    CASE(NegI)
      sp[-1].I = static_cast<int64_t>(0 - static_cast<uint64_t>(sp[-1].I));
      NEXT;
    CASE(NotI)
      sp[-1].I = ~sp[-1].I;
      NEXT;
    CASE(NotB)
      sp[-1].I = sp[-1].I == 0;
      NEXT;
    CASE(Shl) {
      int64_t n = sp[-1].I;
      --sp;
      sp[-1].I = (n < 0 || n >= 64) ? 0 : static_cast<int64_t>(static_cast<uint64_t>(sp[-1].I) << n);
      NEXT;
    }
    CASE(Shr) {
      int64_t n = sp[-1].I;
      --sp;
      // shifting a narrow signed value works on its bit pattern
      uint64_t v = static_cast<uint64_t>(sp[-1].I);
      if (in.W)
        v &= (in.W & 0xF) >= 8 ? ~uint64_t(0) : ((uint64_t(1) << ((in.W & 0xF) * 8)) - 1);
      sp[-1].I = (n < 0 || n >= 64) ? 0 : static_cast<int64_t>(v >> n);
      NEXT;
    }
#define FLT_BINOP(op)                                                                          \
  sp[-2].F = sp[-2].F op sp[-1].F;                                                             \
  --sp;                                                                                        \
  NEXT;
    CASE(AddF) FLT_BINOP(+)
    CASE(SubF) FLT_BINOP(-)
    CASE(MulF) FLT_BINOP(*)
#undef FLT_BINOP
    CASE(DivF)
      if (sp[-1].F == 0)
        RAISE(TScriptError("Division by zero", "EZeroDivide"));
      sp[-2].F = sp[-2].F / sp[-1].F;
      --sp;
      NEXT;
    CASE(NegF)
      sp[-1].F = -sp[-1].F;
      NEXT;
    CASE(IntToFloat)
      sp[-1] = TValue::Float(static_cast<double>(sp[-1].I));
      NEXT;
    CASE(IntToFloat2)
      sp[-2] = TValue::Float(static_cast<double>(sp[-2].I));
      NEXT;
#define CMP_I(op)                                                                              \
  sp[-2].I = sp[-2].I op sp[-1].I;                                                             \
  --sp;                                                                                        \
  NEXT;
    CASE(EqI) CMP_I(==)
    CASE(NeI) CMP_I(!=)
    CASE(LtI) CMP_I(<)
    CASE(LeI) CMP_I(<=)
    CASE(GtI) CMP_I(>)
    CASE(GeI) CMP_I(>=)
#undef CMP_I
#define CMP_F(op)                                                                              \
  {                                                                                            \
    bool r = sp[-2].F op sp[-1].F;                                                             \
    --sp;                                                                                      \
    sp[-1] = TValue::Int(r);                                                                   \
    NEXT;                                                                                     \
  }
    CASE(EqF) CMP_F(==)
    CASE(NeF) CMP_F(!=)
    CASE(LtF) CMP_F(<)
    CASE(LeF) CMP_F(<=)
    CASE(GtF) CMP_F(>)
    CASE(GeF) CMP_F(>=)
#undef CMP_F
#define CMP_S(op)                                                                              \
  {                                                                                            \
    bool r = StrCompare(sp[-2], sp[-1]) op 0;                                                  \
    (--sp)->Release();                                                                         \
    sp[-1] = TValue::Int(r);                                                                   \
    NEXT;                                                                                     \
  }
    CASE(EqS) CMP_S(==)
    CASE(NeS) CMP_S(!=)
    CASE(LtS) CMP_S(<)
    CASE(LeS) CMP_S(<=)
    CASE(GtS) CMP_S(>)
    CASE(GeS) CMP_S(>=)
#undef CMP_S
    CASE(EqRef)
    CASE(NeRef) {
      auto key = [](const TValue& v) -> int64_t {
        if (v.Tag == TTag::Proc)
          return v.I < 0 ? 0 : v.I + 1;
        if (v.Tag == TTag::Obj)
          return reinterpret_cast<int64_t>(ObjectPtr(v));
        if (v.Tag == TTag::Agg)
          return reinterpret_cast<int64_t>(v.H);
        return 0;
      };
      bool eq = key(sp[-2]) == key(sp[-1]);
      (--sp)->Release();
      sp[-1] = TValue::Int(in.Op == TOp::EqRef ? eq : !eq);
      NEXT;
    }
    CASE(IsNil) {
      const TValue& v = sp[-1];
      bool isNil = v.Tag == TTag::Nil || (v.Tag == TTag::Proc && v.I < 0) ||
                   (v.Tag == TTag::Obj && !ObjectPtr(v)) || (v.Tag == TTag::Agg && !v.H);
      sp[-1] = TValue::Int(isNil);
      NEXT;
    }
    CASE(Concat) {
      SYNC; // allocates
      const std::string& b = sp[-1].AsString();
      if (!b.empty()) {
        TValue& a = sp[-2];
        if (a.AsString().size() + b.size() > kMaxStringLength)
          FAIL("Out of memory");
        a.MutableString() += b;
      }
      (--sp)->Release();
      NEXT;
    }
    CASE(CharToStr) {
      SYNC; // allocates
      TValue& v = sp[-1 - in.A];
      v = TValue::Str(std::string(1, static_cast<char>(v.I)));
      NEXT;
    }
    CASE(Wrap)
      sp[-1].I = WrapInt(sp[-1].I, in.W);
      NEXT;
    CASE(RangeCheck)
      NEXT;
    CASE(Jmp)
      JUMP(in.A);
      NEXT;
    CASE(JmpBack)
      if (StopFlag)
        RAISE(TStop());
      JUMP(in.A);
      NEXT;
    CASE(Jf)
      if (!(--sp)->I)
        JUMP(in.A);
      NEXT;
    CASE(Jt)
      if ((--sp)->I)
        JUMP(in.A);
      NEXT;
#define FOR_STEP(var, step)                                                                    \
  {                                                                                            \
    TValue& v = var;                                                                           \
    if (v.I != bp[in.C].I) {                                                                   \
      v.I += step;                                                                             \
      if (StopFlag)                                                                            \
        RAISE(TStop());                                                                        \
      JUMP(in.B);                                                                              \
    }                                                                                          \
    NEXT;                                                                                      \
  }
    CASE(ForUpL) FOR_STEP(bp[in.A], 1)
    CASE(ForDownL) FOR_STEP(bp[in.A], -1)
    CASE(ForUpG) FOR_STEP(gl[in.A], 1)
    CASE(ForDownG) FOR_STEP(gl[in.A], -1)
#undef FOR_STEP
    CASE(Call) {
      int parent = -1;
      if (in.B >= 0) {
        parent = static_cast<int>(fr - Frames.data());
        for (int h = 0; h < in.B; ++h)
          parent = Frames[static_cast<size_t>(parent)].Parent;
      }
      const TProcCode& p = C->Procs[static_cast<size_t>(in.A)];
      if (Frames.size() >= kMaxFrames || sp + p.NumLocals + kStackMargin > StackEnd)
        RAISE(TScriptError("Stack overflow"));
      if (StopFlag) // a recursion without loops stops here
        RAISE(TStop());
      fr->Ip = ip + 1;
      bp = sp - p.NumParams;
      if (p.PlainSlots) {
        for (const TValue& v : p.LocalInit) {
          sp->Tag = v.Tag;
          sp->I = v.I;
          ++sp;
        }
      } else {
        for (const TValue& v : p.LocalInit)
          PushCopy(sp, v);
      }
      Frames.push_back({&p, p.Code.data(), bp, parent, false});
      ip = p.Code.data();
      DISPATCH;
    }
    CASE(CallInd) {
      // A procedure value holds no heap cell; read it so that nothing with a
      // destructor is alive when the dispatch jumps on.
      --sp;
      if (sp->Tag != TTag::Proc || sp->I < 0 || static_cast<size_t>(sp->I) >= C->Procs.size()) {
        sp->Release();
        RAISE(TScriptError("Call of an unassigned procedure variable"));
      }
      const TProcCode& p = C->Procs[static_cast<size_t>(sp->I)];
      sp->Tag = TTag::Nil;
      if (Frames.size() >= kMaxFrames || sp + p.NumLocals + kStackMargin > StackEnd)
        RAISE(TScriptError("Stack overflow"));
      fr->Ip = ip + 1;
      bp = sp - p.NumParams;
      for (const TValue& v : p.LocalInit)
        PushCopy(sp, v);
      Frames.push_back({&p, p.Code.data(), bp, -1, false});
      ip = p.Code.data();
      DISPATCH;
    }
    CASE(SetLenN) {
      SYNC; // allocates
      {
        int64_t dims[8];
        const int count = in.B;
        int64_t total = 1;
        for (int i = 0; i < count; ++i) {
          dims[i] = sp[i - count].I;
          if (dims[i] > 0) total *= dims[i];
          if (dims[i] > 0 && static_cast<uint64_t>(total) > kMaxArrayLength)
            FAIL("Out of memory");
        }
        TValue* target = sp[-count - 1].R;
        sp -= count + 1;
        ResizeDims(*target, dims, count, C->Consts[static_cast<size_t>(in.A)]);
      }
      NEXT;
    }
    CASE(ArrCopy) {
      SYNC; // allocates
      {
        int64_t count = sp[-1].I;
        int64_t index = sp[-2].I;
        TValue src = std::move(sp[-3]);
        sp -= 2;
        const auto* a = src.Tag == TTag::Agg ? static_cast<const TAggCell*>(src.H) : nullptr;
        const int64_t n = a ? static_cast<int64_t>(a->Items.size()) : 0;
        if (index < 0) { // the elements before the first are counted, not copied
          count += index;
          index = 0;
        }
        if (index > n) index = n;
        if (count > n - index) count = n - index;
        // no dispatch inside this block: a jump out of it would skip src's release
        if (count <= 0) {
          sp[-1] = TValue::EmptyOf(TTag::Agg);
        } else {
          TValue r = NewAgg(0, false);
          static_cast<TAggCell*>(r.H)->Items.assign(a->Items.begin() + index,
                                                    a->Items.begin() + index + count);
          sp[-1] = std::move(r);
        }
      }
      NEXT;
    }
    CASE(Ret) {
      {
        const TProcCode* p = fr->Proc;
        if (p->PlainSlots) {
          // only what lies above the locals can hold a heap cell
          TValue* locals = bp + p->NumLocals;
          while (sp > locals)
            (--sp)->Release();
          sp = bp;
          if (p->IsFunction) {
            const TValue& r = bp[p->ResultSlot];
            sp->Tag = r.Tag;
            sp->I = r.I;
            ++sp;
          }
        } else if (p->IsFunction) {
          // the result's bits move down to the frame's base; its slot is
          // emptied first so that the release below leaves it alone
          TValue& r = bp[p->ResultSlot];
          const TTag tag = r.Tag;
          const int64_t bits = r.I;
          r.Tag = TTag::Nil;
          while (sp > bp)
            (--sp)->Release();
          sp->Tag = tag;
          sp->I = bits;
          ++sp;
        } else {
          while (sp > bp)
            (--sp)->Release();
        }
        const bool entry = fr->Entry;
        Frames.pop_back();
        if (entry) {
          Sp = sp;
          return;
        }
        ip = fr->Ip;
        bp = fr->Bp;
      }
      DISPATCH;
    }
    CASE(CallHost)
    CASE(CallMethod)
    CASE(CallCtor) {
      SYNC; // allocates
      {
        const THostFunction* f = C->HostFuncs[static_cast<size_t>(in.A)];
        TValue* args = sp - in.B;
        THostCall call(*this, args, in.B);
        TValue* end = args;
        if (in.Op == TOp::CallMethod) {
          end = args - 1;
          call.SelfValue = *end;
          call.Self = ObjectPtr(*end);
          call.Class = ObjectClass(*end);
          if (!call.Self && !f->AllowNilSelf)
            FAIL("Access to a nil object (" + f->Name + ")");
        } else if (in.Op == TOp::CallCtor) {
          call.Class = C->Classes[static_cast<size_t>(in.C)];
        }
        CALL_OUT(f->Fn(call));
        while (sp > end)
          (--sp)->Release();
        if (in.Op == TOp::CallCtor && !ObjectPtr(call.Result))
          FAIL("Cannot create an object of class " + call.Class->Name);
        if (in.W)
          *sp++ = std::move(call.Result);
      }
      NEXT;
    }
    CASE(GetProp)
    CASE(SetProp)
    CASE(GetIdxProp)
    CASE(SetIdxProp) {
      SYNC; // allocates
      {
        const THostProperty* p = C->HostProps[static_cast<size_t>(in.A)];
        bool indexed = in.Op == TOp::GetIdxProp || in.Op == TOp::SetIdxProp;
        TValue& obj = indexed ? sp[-2] : sp[-1];
        void* self = ObjectPtr(obj);
        if (!self)
          FAIL("Access to a nil object (" + p->Name + ")");
        TValue args[2];
        int argc = 0;
        if (indexed)
          args[argc++] = sp[-1];
        if (in.Op == TOp::SetProp || in.Op == TOp::SetIdxProp)
          args[argc++] = indexed ? sp[-3] : sp[-2];
        THostCall call(*this, args, argc);
        call.Self = self;
        call.SelfValue = obj;
        call.Class = ObjectClass(obj);
        if (in.Op == TOp::GetProp || in.Op == TOp::GetIdxProp) {
          CALL_OUT(p->Get(call));
          int pops = indexed ? 2 : 1;
          for (int k = 0; k < pops; ++k)
            (--sp)->Release();
          *sp++ = std::move(call.Result);
        } else {
          CALL_OUT(p->Set(call));
          int pops = indexed ? 3 : 2;
          for (int k = 0; k < pops; ++k)
            (--sp)->Release();
        }
      }
      NEXT;
    }
    CASE(Line)
      if (HasLineHook) {
        CALL_OUT(LineHook(in.A));
      }
      if (StopFlag)
        RAISE(TStop());
      NEXT;
    CASE(SetNew)
      SYNC; // allocates
      *sp++ = NewSet();
      NEXT;
    CASE(SetAdd) {
      SYNC; // allocates
      int64_t v = sp[-1].I;
      --sp;
      if (v < 0 || v > 255)
        FAIL("Set element out of range (" + std::to_string(v) + ")");
      UniqueSet(sp[-1])->Bits[v >> 6] |= uint64_t(1) << (v & 63);
      NEXT;
    }
    CASE(SetAddRange) {
      SYNC; // allocates
      int64_t lo = sp[-2].I, hi = sp[-1].I;
      sp -= 2;
      if (lo > hi)
        NEXT;
      if (lo < 0 || hi > 255)
        FAIL("Set element out of range");
      TSetCell* s = UniqueSet(sp[-1]);
      for (int64_t v = lo; v <= hi; ++v)
        s->Bits[v >> 6] |= uint64_t(1) << (v & 63);
      NEXT;
    }
    CASE(SetUnion)
    CASE(SetDiff)
    CASE(SetInter) {
      SYNC; // allocates
      {
        const uint64_t* a = SetBits(sp[-2]);
        const uint64_t* b = SetBits(sp[-1]);
        TValue r = NewSet();
        auto* s = static_cast<TSetCell*>(r.H);
        for (int k = 0; k < 4; ++k)
          s->Bits[k] = in.Op == TOp::SetUnion  ? (a[k] | b[k])
                       : in.Op == TOp::SetDiff ? (a[k] & ~b[k])
                                               : (a[k] & b[k]);
        (--sp)->Release();
        sp[-1] = std::move(r);
      }
      NEXT;
    }
    CASE(SetEq)
    CASE(SetNe)
    CASE(SetLe)
    CASE(SetGe) {
      const uint64_t* a = SetBits(sp[-2]);
      const uint64_t* b = SetBits(sp[-1]);
      bool r = true;
      for (int k = 0; k < 4; ++k) {
        if (in.Op == TOp::SetEq || in.Op == TOp::SetNe)
          r = r && a[k] == b[k];
        else if (in.Op == TOp::SetLe)
          r = r && (a[k] & ~b[k]) == 0;
        else
          r = r && (b[k] & ~a[k]) == 0;
      }
      if (in.Op == TOp::SetNe)
        r = !r;
      (--sp)->Release();
      sp[-1] = TValue::Int(r);
      NEXT;
    }
    CASE(SetIn) {
      bool r = SetHas(sp[-1], sp[-2].I);
      (--sp)->Release();
      sp[-1] = TValue::Int(r);
      NEXT;
    }
    CASE(SetInclude)
    CASE(SetExclude) {
      SYNC; // allocates
      int64_t v = sp[-1].I;
      TValue* target = sp[-2].R;
      sp -= 2;
      if (v < 0 || v > 255)
        FAIL("Set element out of range (" + std::to_string(v) + ")");
      TSetCell* s = UniqueSet(*target);
      if (in.Op == TOp::SetInclude)
        s->Bits[v >> 6] |= uint64_t(1) << (v & 63);
      else
        s->Bits[v >> 6] &= ~(uint64_t(1) << (v & 63));
      NEXT;
    }
    CASE(MakeArray) {
      SYNC; // allocates
      {
        TValue arr = NewAgg(static_cast<size_t>(in.A), false);
        auto* a = static_cast<TAggCell*>(arr.H);
        for (int k = in.A - 1; k >= 0; --k)
          a->Items[static_cast<size_t>(k)] = std::move(*--sp);
        *sp++ = std::move(arr);
      }
      NEXT;
    }
    CASE(MakeDefault)
      *sp++ = C->Consts[static_cast<size_t>(in.A)];
      NEXT;
    CASE(Len)
    CASE(High) {
      const TValue& v = sp[-1];
      int64_t n = 0;
      if (v.Tag == TTag::Str)
        n = static_cast<int64_t>(v.AsString().size());
      else if (v.Tag == TTag::Agg && v.H)
        n = static_cast<int64_t>(static_cast<TAggCell*>(v.H)->Items.size());
      sp[-1] = TValue::Int(in.Op == TOp::High ? n - 1 : n);
      NEXT;
    }
    CASE(SetLen) {
      SYNC; // allocates
      {
        int64_t n = sp[-1].I;
        TValue* target = sp[-2].R;
        sp -= 2;
        if (n < 0)
          n = 0;
        if (in.B) {
          if (static_cast<uint64_t>(n) > kMaxStringLength)
            FAIL("Out of memory");
          target->MutableString().resize(static_cast<size_t>(n), '\0');
          if (n == 0)
            *target = TValue::EmptyOf(TTag::Str);
        } else {
          if (static_cast<uint64_t>(n) > kMaxArrayLength)
            FAIL("Out of memory");
          if (n == 0) {
            *target = TValue::EmptyOf(TTag::Agg);
            NEXT;
          }
          auto* a = static_cast<TAggCell*>(target->H);
          if (target->Tag != TTag::Agg || !a) {
            *target = NewAgg(0, false);
            a = static_cast<TAggCell*>(target->H);
          } else if (a->Rc > 1) { // resizing a shared array gives this variable its own copy
            TValue copy = NewAgg(0, false);
            static_cast<TAggCell*>(copy.H)->Items = a->Items;
            *target = std::move(copy);
            a = static_cast<TAggCell*>(target->H);
          }
          a->Items.resize(static_cast<size_t>(n), C->Consts[static_cast<size_t>(in.A)]);
        }
      }
      NEXT;
    }
    CASE(IncL) {
      TValue& v = bp[in.A];
      v.I = static_cast<int64_t>(static_cast<uint64_t>(v.I) + static_cast<uint64_t>(int64_t(in.B)));
      if (in.W)
        v.I = WrapInt(v.I, in.W);
      NEXT;
    }
    CASE(IncRef) {
      int64_t d = sp[-1].I;
      TValue* target = sp[-2].R;
      sp -= 2;
      target->I = static_cast<int64_t>(static_cast<uint64_t>(target->I) + static_cast<uint64_t>(d));
      if (in.W)
        target->I = WrapInt(target->I, in.W);
      NEXT;
    }
    CASE(Try) {
      SYNC; // allocates
      {
        TTryEntry e;
        e.Kind = in.B;
        e.Frame = static_cast<size_t>(fr - Frames.data());
        e.Sp = sp;
        e.HandlerPc = in.A;
        e.RunDepth = RunDepth;
        Tries.push_back(std::move(e));
      }
      NEXT;
    }
    CASE(EndTry)
      Tries.pop_back();
      ip = fr->Proc->Code.data() + in.A;
      DISPATCH;
      NEXT;
    CASE(EndTryFinally) {
      SYNC; // allocates
      {
        TTryEntry e = std::move(Tries.back());
        Tries.pop_back();
        TTryEntry s;
        s.Kind = tkFinallyState;
        s.Frame = e.Frame;
        s.Sp = e.Sp;
        s.RunDepth = RunDepth;
        Tries.push_back(std::move(s));
      }
      NEXT;
    }
    CASE(EndFinally) {
      SYNC; // allocates
      bool next = false; // s is released before the dispatch jumps on
      {
        TTryEntry s = std::move(Tries.back());
        Tries.pop_back();
        if (s.HasExc) {
          TRaise r;
          r.Obj = std::move(s.Exc);
          r.Text = std::move(s.Text);
          r.Pos = s.Pos;
          r.HasPos = true;
          RAISE(r);
        }
        if (s.LeaveBlocks < 0)
          next = true;
        else
          ip = Leave(s.LeaveBlocks, s.LeaveTarget);
      }
      if (next)
        NEXT;
      DISPATCH;
    }
    CASE(Leave)
      SYNC; // allocates
      ip = Leave(in.A, in.B);
      DISPATCH;
    CASE(Raise) {
      TRaise r;
      r.Obj = std::move(sp[-1]);
      (--sp)->Release();
      if (!ObjectPtr(r.Obj))
        FAIL("Raise of a nil object");
      r.Text = MessageOf(r.Obj);
      RAISE(r);
    }
    CASE(Reraise) {
      SYNC; // allocates
      TTryEntry* s = CurrentExceptState();
      if (!s)
        FAIL("Re-raise outside an exception handler");
      TRaise r;
      r.Obj = s->Exc;
      r.Text = s->Text;
      r.Pos = s->Pos;
      r.HasPos = true;
      // drop the state: the handler is being left by the exception
      while (&Tries.back() != s)
        Tries.pop_back();
      Tries.pop_back();
      RAISE(r);
    }
    CASE(ExcObj) {
      TTryEntry* s = CurrentExceptState();
      *sp++ = s ? s->Exc : TValue::EmptyOf(TTag::Obj);
      NEXT;
    }
    CASE(ExcIs) {
      TTryEntry* s = CurrentExceptState();
      const TClassDef* cls = s && !ThrownValue(s->Exc) ? ObjectClass(s->Exc) : nullptr;
      *sp++ = TValue::Int(cls && cls->InheritsFrom(C->Classes[static_cast<size_t>(in.A)]));
      NEXT;
    }
    CASE(LoadGAddIK)
      sp->Tag = TTag::Int;
      sp->I = static_cast<int64_t>(static_cast<uint64_t>(gl[in.A].I) +
                                   static_cast<uint64_t>(int64_t(in.B)));
      if (in.W)
        sp->I = WrapInt(sp->I, in.W);
      ++sp;
      NEXT;
    CASE(StoreLRet)
      bp[in.A] = std::move(*--sp);
      if (in.W)
        bp[in.A].I = WrapInt(bp[in.A].I, in.W);
      goto L_Ret;
    CASE(LoadAddIK)
      sp->Tag = TTag::Int;
      sp->I = static_cast<int64_t>(static_cast<uint64_t>(bp[in.A].I) + static_cast<uint64_t>(int64_t(in.B)));
      if (in.W)
        sp->I = WrapInt(sp->I, in.W);
      ++sp;
      NEXT;
    CASE(AddToL) {
      TValue& v = bp[in.A];
      v.I = static_cast<int64_t>(static_cast<uint64_t>(v.I) + static_cast<uint64_t>((--sp)->I));
      if (in.W)
        v.I = WrapInt(v.I, in.W);
      NEXT;
    }
    CASE(AddToG) {
      TValue& v = gl[in.A];
      v.I = static_cast<int64_t>(static_cast<uint64_t>(v.I) + static_cast<uint64_t>((--sp)->I));
      if (in.W)
        v.I = WrapInt(v.I, in.W);
      NEXT;
    }
    CASE(Sar) {
      int64_t n = sp[-1].I;
      --sp;
      sp[-1].I = n < 0 || n >= 64 ? (sp[-1].I < 0 ? -1 : 0) : sp[-1].I >> n;
      NEXT;
    }
    CASE(RaiseValue) {
      SYNC; // allocates
      TRaise r;
      r.Obj = std::move(sp[-1]);
      (--sp)->Release();
      const TClassDef* cls = ObjectClass(r.Obj);
      if (!(cls && ExceptionClass && cls->InheritsFrom(ExceptionClass) && ObjectPtr(r.Obj))) {
        auto* e = new TExceptionObject{VarToStr(r.Obj), r.Obj};
        r.Obj = NewObject(e, ExceptionClass, true);
      }
      r.Text = MessageOf(r.Obj);
      RAISE(r);
    }
    CASE(ExcValue) {
      TTryEntry* s = CurrentExceptState();
      if (!s)
        *sp++ = TValue();
      else if (const TValue* v = ThrownValue(s->Exc))
        *sp++ = *v;
      else
        *sp++ = s->Exc;
      NEXT;
    }
    CASE(ExcTag) {
      TTryEntry* s = CurrentExceptState();
      const TValue* v = s ? ThrownValue(s->Exc) : nullptr;
      *sp++ = TValue::Int(v && static_cast<int>(v->Tag) == in.A);
      NEXT;
    }
    CASE(EndExcept)
      Tries.pop_back();
      NEXT;
    CASE(Is) {
      const TClassDef* cls = ObjectClass(sp[-1]);
      bool r = cls && cls->InheritsFrom(C->Classes[static_cast<size_t>(in.A)]);
      sp[-1] = TValue::Int(r);
      NEXT;
    }
    CASE(As) {
      const TClassDef* cls = ObjectClass(sp[-1]);
      if (cls && !cls->InheritsFrom(C->Classes[static_cast<size_t>(in.A)]))
        FAIL("Invalid class typecast");
      NEXT;
    }
    CASE(Write)
      if (in.A == 5) {
        if (Output)
          Output("\n");
      } else {
        CALL_OUT(WriteValue(in));
      }
      NEXT;
    CASE(Halt)
      RAISE(THalt());
    CASE(AddIK)
      sp[-1].I = static_cast<int64_t>(static_cast<uint64_t>(sp[-1].I) + static_cast<uint64_t>(int64_t(in.B)));
      if (in.W)
        sp[-1].I = WrapInt(sp[-1].I, in.W);
      NEXT;
    CASE(MulIK)
      sp[-1].I = static_cast<int64_t>(static_cast<uint64_t>(sp[-1].I) * static_cast<uint64_t>(int64_t(in.B)));
      if (in.W)
        sp[-1].I = WrapInt(sp[-1].I, in.W);
      NEXT;
#define CMP_K(op)                                                                              \
  sp[-1].I = sp[-1].I op in.B;                                                                 \
  NEXT;
    CASE(EqIK) CMP_K(==)
    CASE(NeIK) CMP_K(!=)
    CASE(LtIK) CMP_K(<)
    CASE(LeIK) CMP_K(<=)
    CASE(GtIK) CMP_K(>)
    CASE(GeIK) CMP_K(>=)
#undef CMP_K
#define JF_CMP(op)                                                                             \
  sp -= 2;                                                                                     \
  if (!(sp[0].I op sp[1].I))                                                                   \
    JUMP(in.A);                                                         \
  NEXT;
    CASE(JfEqI) JF_CMP(==)
    CASE(JfNeI) JF_CMP(!=)
    CASE(JfLtI) JF_CMP(<)
    CASE(JfLeI) JF_CMP(<=)
    CASE(JfGtI) JF_CMP(>)
    CASE(JfGeI) JF_CMP(>=)
#undef JF_CMP
#define JF_CMPK(op)                                                                            \
  {                                                                                            \
    int64_t l = in.W == 0 ? (--sp)->I                                                          \
                : in.W == 1 ? bp[in.C].I : gl[in.C].I;              \
    if (!(l op in.B))                                                                          \
      JUMP(in.A);                                                       \
  }                                                                                            \
  NEXT;
    CASE(JfEqIK) JF_CMPK(==)
    CASE(JfNeIK) JF_CMPK(!=)
    CASE(JfLtIK) JF_CMPK(<)
    CASE(JfLeIK) JF_CMPK(<=)
    CASE(JfGtIK) JF_CMPK(>)
    CASE(JfGeIK) JF_CMPK(>=)
#undef JF_CMPK
// W: the index is on the stack (0), in local slot C (1) or in global C (2)
#define LOAD_ELEM(arr)                                                                         \
  {                                                                                            \
    int64_t i = (in.W == 0 ? sp[-1].I : in.W == 1 ? bp[in.C].I : gl[in.C].I) - in.B;          \
    auto* a = static_cast<TAggCell*>((arr).H);                                                 \
    if (!a || static_cast<uint64_t>(i) >= a->Items.size())                                     \
      RAISE(TScriptError("Index out of range (" + std::to_string(i + in.B) + ")", "ERangeError")); \
    if (in.W)                                                                                  \
      PushCopy(sp, a->Items[static_cast<size_t>(i)]);                                          \
    else                                                                                       \
      sp[-1] = a->Items[static_cast<size_t>(i)];                                               \
    NEXT;                                                                                      \
  }
    CASE(LoadElemL) LOAD_ELEM(bp[in.A])
    CASE(LoadElemG) LOAD_ELEM(gl[in.A])
#undef LOAD_ELEM
    CASE(AppendL)
    CASE(AppendG) {
      SYNC; // allocates
      {
        TValue& target = in.Op == TOp::AppendL ? bp[in.A] : gl[in.A];
        const std::string& add = sp[-1].AsString();
        if (!add.empty()) {
          if (target.AsString().size() + add.size() > kMaxStringLength)
            FAIL("Out of memory");
          if (&sp[-1] != &target && sp[-1].H == target.H) {
            std::string copy = add; // s := s + s
            target.MutableString() += copy;
          } else {
            target.MutableString() += add;
          }
        }
        (--sp)->Release();
      }
      NEXT;
    }
    CASE(IncG) {
      TValue& v = gl[in.A];
      v.I = static_cast<int64_t>(static_cast<uint64_t>(v.I) + static_cast<uint64_t>(int64_t(in.B)));
      if (in.W)
        v.I = WrapInt(v.I, in.W);
      NEXT;
    }
    CASE(StoreElemL)
    CASE(StoreElemG) {
      TValue& arr = in.Op == TOp::StoreElemL ? bp[in.A] : gl[in.A];
      int64_t i = sp[-1].I - in.B;
      if (arr.Tag != TTag::Agg || !arr.H)
        RAISE(TScriptError("Index out of range (" + std::to_string(i + in.B) + ")", "ERangeError"));
      if (arr.H->Rc > 1) // a shared record or static array is copied first
        SYNC;
      TAggCell* a = UniqueAgg(arr);
      if (i < 0 || i >= static_cast<int64_t>(a->Items.size()))
        RAISE(TScriptError("Index out of range (" + std::to_string(i + in.B) + ")", "ERangeError"));
      a->Items[static_cast<size_t>(i)] = std::move(sp[-2]);
      sp -= 2;
      NEXT;
    }
    CASE(DivU)
    CASE(ModU) {
      const uint64_t b = static_cast<uint64_t>(sp[-1].I), a = static_cast<uint64_t>(sp[-2].I);
      if (b == 0)
        RAISE(TScriptError("Division by zero", "EDivByZero"));
      --sp;
      sp[-1].I = static_cast<int64_t>(in.Op == TOp::DivU ? a / b : a % b);
      NEXT;
    }
#define CMP_U(op)                                                                              \
  sp[-2].I = static_cast<uint64_t>(sp[-2].I) op static_cast<uint64_t>(sp[-1].I);              \
  --sp;                                                                                        \
  NEXT;
    CASE(LtU) CMP_U(<)
    CASE(LeU) CMP_U(<=)
    CASE(GtU) CMP_U(>)
    CASE(GeU) CMP_U(>=)
#undef CMP_U
    CASE(UIntToFloat)
      sp[-1] = TValue::Float(static_cast<double>(static_cast<uint64_t>(sp[-1].I)));
      NEXT;
    CASE(UIntToFloat2)
      sp[-2] = TValue::Float(static_cast<double>(static_cast<uint64_t>(sp[-2].I)));
      NEXT;
    CASE(Var)
      CALL_OUT(VarStep(in));
      NEXT;
    }
  }
}

#undef in
#undef fr
#undef JUMP
#undef DISPATCH
#undef CALL_OUT
#undef SYNC
#undef RAISE
#undef FAIL
#undef NEXT
#undef CASE
#pragma GCC diagnostic pop
// clang-format on

} // namespace kv::script

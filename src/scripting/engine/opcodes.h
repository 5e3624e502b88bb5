#pragma once
#include <cstdint>

namespace kv::script {

// Jump targets (A of the Jmp, Jf, Jt and JfXX forms, B of the For forms) are
// instruction indexes while compiling and, in finished code, counted from
// the jumping instruction.
enum class TOp : uint8_t {
  Nop,
  PushInt,   // A: value (small)
  PushConst, // A: constant pool index
  PushNil,   // A: tag of the empty value
  Pop,
  Dup,
  LoadL,
  StoreL,
  LoadG,
  StoreG,
  LoadU,
  StoreU, // A: hops, B: index
  AddrL,
  AddrG,
  AddrU,
  LoadRef,      // A: local slot holding a reference (var parameter)
  StoreRef,     // A: local slot holding a reference
  Deref,        // ref -> value
  StoreInd,     // value ref -> (assign)
  Elem,         // container index -> element; A: low bound
  AddrElem,     // ref index -> ref; A: low bound
  Field,        // agg -> item A
  AddrField,    // ref -> ref to item A
  StrChar,      // string index -> char
  StoreStrChar, // value ref index -> (assign char)
  AddI,
  SubI,
  MulI,
  DivI,
  ModI,
  NegI,
  AndI,
  OrI,
  XorI,
  NotI,
  Shl,
  Shr,
  NotB,
  AddF,
  SubF,
  MulF,
  DivF,
  NegF,
  IntToFloat,  // top
  IntToFloat2, // second from top
  EqI,
  NeI,
  LtI,
  LeI,
  GtI,
  GeI,
  EqF,
  NeF,
  LtF,
  LeF,
  GtF,
  GeF,
  EqS,
  NeS,
  LtS,
  LeS,
  GtS,
  GeS,
  EqRef,
  NeRef, // objects, nil, procedures
  Concat,
  CharToStr,
  Wrap,       // A: bytes, B: signed
  RangeCheck, // A: constant index of low, B: constant index of high
  Jmp,
  Jf,
  Jt,
  Call,       // A: proc, B: hops to the static parent (-1: top level)
  CallHost,   // A: host function, B: argc
  CallMethod, // A: host method, B: argc (object below arguments)
  CallCtor,   // A: host method, B: argc; C class in the constant pool
  GetProp,    // A: property; obj -> value
  SetProp,    // A: property; value obj ->
  GetIdxProp, // A: property; obj index -> value
  SetIdxProp, // A: property; value obj index ->
  Ret,
  Line, // A: source line (not emitted: statements mark their first instruction)
  SetNew,
  SetAdd,
  SetAddRange,
  SetUnion,
  SetDiff,
  SetInter,
  SetEq,
  SetNe,
  SetLe,
  SetGe,
  SetIn,
  SetInclude,
  SetExclude,  // ref value ->
  MakeArray,   // A: count; builds an open array from the stack
  MakeDefault, // A: constant index of a template (fresh record/array)
  Len,         // string or array -> length
  High,        // dynamic array -> high index
  SetLen,      // ref length ->; A: constant index of the element template, B: 1 for strings
  IncL,        // A: local, B: delta
  IncRef,      // ref delta ->; A: bytes, B: signed (wrap)
  ForUpL,      // A: loop variable slot, B: loop start, C: limit slot
  ForDownL,
  JmpBack, // A: target; checks for a stop request
  Try,     // A: handler, B: 0 except / 1 finally
  EndTry,  // A: continuation after the except part
  EndTryFinally,
  EndFinally,
  Leave, // A: protected blocks to leave, B: target
  Raise,
  Reraise,
  ExcObj,
  ExcIs,
  EndExcept,
  Is,
  As,    // A: class constant index
  Write, // A: kind (0 int,1 float,2 str,3 char,4 bool, 5 newline, 6 variant, 7 variant as VB writes it,
         // 8 unsigned 64-bit int), B: width/precision flags
  IsNil,
  Halt,
  // fused forms made by the code generator; K forms take the constant in B
  AddIK,
  MulIK,
  EqIK,
  NeIK,
  LtIK,
  LeIK,
  GtIK,
  GeIK,
  JfEqI,
  JfNeI,
  JfLtI,
  JfLeI,
  JfGtI,
  JfGeI, // A: target
  JfEqIK,
  JfNeIK,
  JfLtIK,
  JfLeIK,
  JfGtIK,
  JfGeIK, // A: target, B: constant
  LoadElemL,
  LoadElemG, // index -> element of the array in slot A; B: low bound
  AppendL,
  AppendG, // string -> appended in place to the string in slot A
  ForUpG,
  ForDownG, // as ForUpL with a global loop variable
  IncG,     // as IncL on a global
  StoreElemL,
  StoreElemG, // value index -> element of the array in slot A; B: low bound
  CallInd,    // arguments procedure-value -> (result): a top-level procedure held in a variable
  ArrCopy,    // array index count -> a new array of those elements (clamped to the array)
  SetLenN,    // ref n1 .. nB ->: SetLength of B dimensions; A: the innermost element's default
  LoadAddIK,  // -> the integer in slot A plus B, wrapped by W
  StoreLRet,  // StoreL, then Ret
  LoadGAddIK, // as LoadAddIK with global A
  AddToL,
  AddToG,     // value ->: added to the integer in slot A (x := x + value), W its wrap
  Sar,        // value count -> arithmetic right shift (C's >> on signed types)
  RaiseValue, // any value ->: raised as it is (an exception object) or carried by an Exception
  ExcValue,   // -> the value being handled: what was thrown, or the exception object
  ExcTag,     // -> whether a value of tag A (not an object) was thrown
  // 64-bit unsigned integers (C's unsigned long long, QWord): the operations
  // whose result depends on the top bit
  DivU,
  ModU,
  LtU,
  LeU,
  GtU,
  GeU,
  UIntToFloat,  // top
  UIntToFloat2, // second from top
  Var           // A: a TVarOp on variants; B: 1 to convert the value below the top
};

// Operations on variants, the values of the dynamically typed dialects.
enum class TVarOp : int32_t {
  FromBool, // typed Boolean -> variant
  ToBool,   // any value -> Boolean, by its truth
  ToInt,
  ToFloat,
  ToStr,
  ToChar,
  ToObj,
  ToArr,
  Add,
  Sub,
  Mul,
  Div,
  Quot,
  IntDiv,
  Mod,
  And,
  Or,
  Xor,
  Shl,
  Shr,
  UShr,
  Eq,
  Ne,
  StrictEq,
  StrictNe,
  Lt,
  Le,
  Gt,
  Ge,
  Concat, // -> typed string
  Neg,
  Not,
  Index,      // container index -> item
  StoreIndex, // value container index ->
  Length,     // -> typed integer
  Push,       // array value ->
  MakeArr,    // B: count; items -> array of variants
  UIntToStr,  // typed unsigned 64-bit integer -> its decimal text
  ValInt,     // text -> value code: Pascal's Val of a signed integer
  ValUInt,    // the same of an unsigned integer
  ValReal,    // the same of a real
  Swap16,     // integer -> its low two bytes exchanged
  Swap32,     // integer -> its low two 16-bit halves exchanged
  Swap64,     // integer -> its two 32-bit halves exchanged
  // container first count byte elem -> container: FillChar over the items of an
  // array of integers (elem: bytes, plus 0x10 when signed) or a string's characters (elem 0)
  FillBytes,
  // src first dst first count elem -> dst: Move between arrays of one-byte items and strings
  MoveBytes,
  // members of an object held in a variant, found by name when running;
  // B: the name in the constant pool
  GetMember, // object -> value
  SetMember, // value object ->
  CallMember // object arguments -> result; C: argument count
};

// B of a Var instruction: ECMAScript's rules for numbers and equality.
constexpr int32_t kVarJs = 2;
// B of a Var instruction: VB's rounding to integers and its text of values.
constexpr int32_t kVarVb = 4;
// B of a Var ToInt: the target is a 64-bit unsigned integer (reals up to 2^64).
constexpr int32_t kVarUnsigned = 8;

// B of a Write: the text is left on the stack (Str) instead of written.
constexpr int32_t kWriteToText = 4;

struct TInstr {
  TOp Op;
  uint8_t W = 0;       // integer wrap: bytes, plus 0x10 when signed
  uint8_t NewLine = 0; // a statement starts here: the line hook runs before it
  int32_t A = 0;
  int32_t B = 0;
  int32_t C = 0;
};

} // namespace kv::script

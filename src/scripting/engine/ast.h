#pragma once
#include "scripting/engine/token.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kv::script {

// Operators of every dialect, by meaning rather than spelling. And, Or, Xor
// and Not follow their operands' type (logical on Booleans, bitwise on
// integers); the Log forms take any operand as a condition.
enum class TOper : uint8_t {
  None,
  Add,
  Sub,
  Mul,
  Div,    // always real division
  IntDiv, // integer division
  Quot,   // integer division of integers, real division otherwise
  Mod,
  And,
  Or,
  Xor,
  Not,
  LogAnd,
  LogOr,
  LogNot,
  Shl,
  Shr,
  Eq,
  Ne,
  StrictEq, // equal value and kind
  StrictNe,
  Lt,
  Le,
  Gt,
  Ge,
  In,
  Is,
  As,
  Neg,
  Pos,
  AddrOf,
  Concat, // both operands as text
  UShr    // JScript's >>>: the operand as an unsigned 32-bit value
};

// The intermediate form every front end produces: a syntax tree with names
// still unresolved. The code generator checks and compiles it.
enum class TNodeKind {
  // expressions
  IntLit,
  FloatLit,
  StrLit,
  NilLit,
  Name,
  Member,
  Index,
  Call,
  Unary,
  Binary,
  SetCons,
  Range,
  WriteArg,
  Cond,      // c ? a : b
  ArrayLit,  // [a, b, c]: an array of variants
  ConstList, // (a, b) of an array or (X: a; Y: b) of a record (Names: the fields)
  // statements
  Compound,
  Assign,
  CallStmt,
  If,
  While,
  Repeat,
  For,
  Case,
  CaseArm,
  Switch,    // selector, then SwitchArms; arms fall through into the next
  SwitchArm, // Kids: labels (none for the default arm), Aux: body
  Break,
  Continue,
  Exit,
  TryExcept,
  ExceptBlock,
  OnHandler,
  TryFinally,
  Raise,
  With,
  Empty,
  // declarations
  Program,
  Block,
  ConstDecl,
  TypeDecl,
  VarDecl,
  ProcDecl,
  ProcHeading,
  ParamGroup,
  // types
  TypeName,
  TypeEnum,
  TypeSubrange,
  TypeSet,
  TypeArray,
  TypeRecord,
  FieldGroup,
  TypeProc
};

struct TNode;
using TNodePtr = std::unique_ptr<TNode>;

struct TNode {
  TNodeKind Kind;
  int Line = 0, Col = 0;
  std::string Name;
  std::vector<std::string> Names;
  int64_t Int = 0;
  double Float = 0;
  std::string Str;
  TOper Op = TOper::None;
  int Flags = 0;
  std::vector<TNodePtr> Kids;
  TNodePtr Aux; // function result type, optional initial value
  // While: an optional third kid is the step, run before each new test
  // (continue goes there).

  TNode(TNodeKind kind, int line, int col) : Kind(kind), Line(line), Col(col) {}
  TNode* Kid(size_t i) const { return i < Kids.size() ? Kids[i].get() : nullptr; }
};

// Flag bits
enum : int {
  nfDownto = 1,       // For
  nfForIn = 2,        // For over the elements of a string or an array
  nfDynamic = 1,      // TypeArray without bounds
  nfVar = 1,          // ParamGroup
  nfConst = 2,        // ParamGroup
  nfForward = 1,      // ProcDecl
  nfFunction = 2,     // ProcHeading / TypeProc
  nfOfObject = 4,     // TypeProc
  nfPlainExcept = 1,  // ExceptBlock holding plain statements
  nfHasElse = 2,      // ExceptBlock with an else part (last kid)
  nfOverload = 8,     // ProcDecl
  nfConstructor = 16, // ProcHeading of a host class constructor
  nfWhileTrue = 1,    // Repeat that loops while its condition holds (do..while)
  nfDefault = 1,      // SwitchArm of the default case
  nfStatic = 1,       // VarDecl of a typed constant (static storage)
  nfLongLit = 1,      // IntLit with an L suffix (C)
  nfUnsignedLit = 2   // IntLit with a U suffix (C)
};

// A deep copy (front ends repeat a routine's heading as a forward declaration).
inline TNodePtr CloneNode(const TNode& n) {
  auto c = std::make_unique<TNode>(n.Kind, n.Line, n.Col);
  c->Name = n.Name;
  c->Names = n.Names;
  c->Int = n.Int;
  c->Float = n.Float;
  c->Str = n.Str;
  c->Op = n.Op;
  c->Flags = n.Flags;
  for (auto& k : n.Kids)
    c->Kids.push_back(k ? CloneNode(*k) : nullptr);
  if (n.Aux) c->Aux = CloneNode(*n.Aux);
  return c;
}

} // namespace kv::script

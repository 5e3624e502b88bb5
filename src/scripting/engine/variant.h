#pragma once
#include "scripting/engine/opcodes.h"
#include "scripting/engine/value.h"

#include <string>

namespace kv::script {

// Run-time rules of variants: numbers, strings, Booleans, objects and arrays
// mixed as the dynamically typed dialects mix them.
std::string VarToStr(const TValue& v);
// As VarToStr, or with kVarVb in flags as VB writes values (15 significant
// digits, True and False).
std::string VarToText(const TValue& v, int32_t flags);
bool VarTruth(const TValue& v);
// Shortest text that reads back as the same double ("0.1", "1e+21", "3").
std::string VarFloatText(double d);
// A variant given to, or taken from, a host routine's parameter or result of
// the named type ("Integer", "string", "Boolean", a class ...).
void VarToTyped(TValue& v, const std::string& typeName);
void VarFromTyped(TValue& v, const std::string& typeName);
// Applies op to the values at the top of the stack; returns the new top.
// Throws TScriptError when a value cannot take part.
TValue* VarExec(TVarOp op, int32_t b, TValue* sp);

} // namespace kv::script

#pragma once
#include "scripting/engine/library.h"

namespace kv::script {

// What a script writer expects without asking: string, number and
// conversion routines, TObject, Exception and TStringList.
void RegisterStandardLibrary(TScriptLibrary& lib);
// Its TStrings and TStringList (stringlist.cpp).
void RegisterStringList(TScriptLibrary& lib);
// Its conversions between numbers, truth values and text (stdconvert.cpp).
void RegisterConversions(TScriptLibrary& lib);
// Its arithmetic: rounding, roots, logarithms, chance, Min/Max (stdmath.cpp).
void RegisterMath(TScriptLibrary& lib);
// Its further text routines: case, comparison, pieces, file names (stdtext.cpp).
void RegisterStringUtilities(TScriptLibrary& lib);

} // namespace kv::script

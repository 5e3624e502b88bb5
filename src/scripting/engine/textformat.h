#pragma once
#include "scripting/engine/value.h"

#include <string>
#include <string_view>
#include <vector>

namespace kv::script {

// Write(x) and Write(x:w:d) of a floating-point value; width -1 when none is given.
std::string FormatWriteFloat(double v, int width, int prec);
// FloatToStr: the shortest general form with 15 significant digits.
std::string FloatToText(double v);
// Format(fmt, [args]); throws TScriptError on a bad specifier or argument.
std::string FormatText(const std::string& fmt, const std::vector<TValue>& args);
std::string IntToHexText(int64_t value, int digits);
// FormatFloat: a picture of '0' and '#' places, '.', ',' for grouping, "E+00",
// quoted text, and up to three sections (positive;negative;zero).
std::string FormatFloatText(const std::string& format, double v);

// Numbers as text whatever the process's C locale says (the GUI's toolkit sets
// it from the user's settings, and a decimal comma must not change a script).
// A numeral the lexers have already checked; too large gives infinity.
double ReadDecimal(std::string_view text);
// StrToFloat's rule: blanks around, an optional sign, digits with an optional
// point and exponent. False for anything else or a value out of range.
bool ParseFloatText(std::string_view text, double& value);
// Pascal's Val: 0 and the number, or the 1-based position of the first
// character that is not part of one and 0. Integers: blanks before, a sign,
// a base prefix ($ or 0x, %, &), digits up to the end or a #0; a value beyond
// 64 bits stops at the digit that overflows.
int ValIntText(std::string_view text, bool isSigned, int64_t& value);
// Reals: blanks before, a sign, digits with an optional point and exponent.
int ValRealText(std::string_view text, double& value);

} // namespace kv::script

#include "scripting/engine/stdlib.h"

#include "scripting/engine/vm.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>

namespace kv::script {

namespace {

std::mt19937_64& Rng() {
  static thread_local std::mt19937_64 rng(5489u);
  return rng;
}

double Checked(double v) {
  if (std::isnan(v) || std::isinf(v))
    throw TScriptError("Invalid floating point operation", "EInvalidOp");
  return v;
}

// A real that must become an Int64.
int64_t ToInt(double v) {
  if (std::isnan(v) || std::isinf(v) || v >= 9.2233720368547758e18 || v < -9.2233720368547758e18)
    throw TScriptError("Invalid floating point operation", "EInvalidOp");
  return static_cast<int64_t>(v);
}

void RegisterRounding(TScriptLibrary& lib) {
  lib.AddFunction("function Round(X: Double): Int64",
                  [](THostCall& c) { c.SetInt(ToInt(std::nearbyint(c.Float(0)))); });
  lib.AddFunction("function Trunc(X: Double): Int64",
                  [](THostCall& c) { c.SetInt(ToInt(std::trunc(c.Float(0)))); });
  lib.AddFunction("function Int(X: Double): Double",
                  [](THostCall& c) { c.SetFloat(std::trunc(c.Float(0))); });
  lib.AddFunction("function Frac(X: Double): Double",
                  [](THostCall& c) { c.SetFloat(c.Float(0) - std::trunc(c.Float(0))); });
  lib.AddFunction("function Sqrt(X: Double): Double", [](THostCall& c) {
    if (c.Float(0) < 0) throw TScriptError("Invalid floating point operation", "EInvalidOp");
    c.SetFloat(std::sqrt(c.Float(0)));
  });
  lib.AddFunction("function Sin(X: Double): Double",
                  [](THostCall& c) { c.SetFloat(std::sin(c.Float(0))); });
  lib.AddFunction("function Cos(X: Double): Double",
                  [](THostCall& c) { c.SetFloat(std::cos(c.Float(0))); });
  lib.AddFunction("function Exp(X: Double): Double",
                  [](THostCall& c) { c.SetFloat(std::exp(c.Float(0))); });
  lib.AddFunction("function Ln(X: Double): Double", [](THostCall& c) {
    if (c.Float(0) <= 0) throw TScriptError("Invalid floating point operation", "EInvalidOp");
    c.SetFloat(std::log(c.Float(0)));
  });
}

void RegisterChance(TScriptLibrary& lib) {
  lib.AddFunction("function Random(Range: Int64): Int64", [](THostCall& c) {
    int64_t r = c.Int(0);
    c.SetInt(r <= 0 ? 0 : static_cast<int64_t>(Rng()() % static_cast<uint64_t>(r)));
  });
  lib.AddFunction("function Random: Double", [](THostCall& c) {
    c.SetFloat(std::uniform_real_distribution<double>(0.0, 1.0)(Rng()));
  });
  lib.AddFunction("procedure Randomize", [](THostCall&) {
    Rng().seed(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  });
  lib.AddFunction("procedure Sleep(Milliseconds: Int64)", [](THostCall& c) {
    // Sliced so that a stop request ends the wait.
    auto until = std::chrono::steady_clock::now() +
                 std::chrono::milliseconds(std::max<int64_t>(c.Int(0), 0));
    while (std::chrono::steady_clock::now() < until && !c.Vm.StopRequested())
      std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
          std::chrono::milliseconds(10), until - std::chrono::steady_clock::now()));
  });
}

void RegisterMathUnit(TScriptLibrary& lib) {
  lib.AddFunction("function Max(A, B: Int64): Int64",
                  [](THostCall& c) { c.SetInt(std::max(c.Int(0), c.Int(1))); });
  lib.AddFunction("function Max(A, B: Double): Double",
                  [](THostCall& c) { c.SetFloat(std::max(c.Float(0), c.Float(1))); });
  lib.AddFunction("function Min(A, B: Int64): Int64",
                  [](THostCall& c) { c.SetInt(std::min(c.Int(0), c.Int(1))); });
  lib.AddFunction("function Min(A, B: Double): Double",
                  [](THostCall& c) { c.SetFloat(std::min(c.Float(0), c.Float(1))); });
  lib.AddFunction("function Sign(A: Int64): Integer",
                  [](THostCall& c) { c.SetInt((c.Int(0) > 0) - (c.Int(0) < 0)); });
  lib.AddFunction("function Sign(A: Double): Integer",
                  [](THostCall& c) { c.SetInt((c.Float(0) > 0) - (c.Float(0) < 0)); });
  lib.AddFunction("function InRange(Value, AMin, AMax: Int64): Boolean",
                  [](THostCall& c) { c.SetBool(c.Int(0) >= c.Int(1) && c.Int(0) <= c.Int(2)); });
  lib.AddFunction("function EnsureRange(Value, AMin, AMax: Int64): Int64", [](THostCall& c) {
    // not std::clamp: a minimum above the maximum must not be undefined behaviour
    c.SetInt(c.Int(0) < c.Int(1) ? c.Int(1) : c.Int(0) > c.Int(2) ? c.Int(2) : c.Int(0));
  });
  lib.AddFunction("function Ceil(X: Double): Int64",
                  [](THostCall& c) { c.SetInt(ToInt(std::ceil(c.Float(0)))); });
  lib.AddFunction("function Floor(X: Double): Int64",
                  [](THostCall& c) { c.SetInt(ToInt(std::floor(c.Float(0)))); });
  lib.AddFunction("function Power(Base, Exponent: Double): Double",
                  [](THostCall& c) { c.SetFloat(Checked(std::pow(c.Float(0), c.Float(1)))); });
  lib.AddFunction("function IntPower(Base: Double; Exponent: Integer): Double", [](THostCall& c) {
    c.SetFloat(Checked(std::pow(c.Float(0), static_cast<double>(c.Int(1)))));
  });
  lib.AddFunction("function Log10(X: Double): Double", [](THostCall& c) {
    if (c.Float(0) <= 0) throw TScriptError("Invalid floating point operation", "EInvalidOp");
    c.SetFloat(std::log10(c.Float(0)));
  });
  lib.AddFunction("function Log2(X: Double): Double", [](THostCall& c) {
    if (c.Float(0) <= 0) throw TScriptError("Invalid floating point operation", "EInvalidOp");
    c.SetFloat(std::log2(c.Float(0)));
  });
  lib.AddFunction("function Tan(X: Double): Double",
                  [](THostCall& c) { c.SetFloat(std::tan(c.Float(0))); });
  lib.AddFunction("function ArcTan(X: Double): Double",
                  [](THostCall& c) { c.SetFloat(std::atan(c.Float(0))); });
}

} // namespace

void RegisterMath(TScriptLibrary& lib) {
  RegisterRounding(lib);
  RegisterChance(lib);
  RegisterMathUnit(lib);
}

} // namespace kv::script

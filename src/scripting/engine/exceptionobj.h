#pragma once
#include "scripting/engine/value.h"

#include <string>
#include <utility>

namespace kv::script {

// The host object behind the script class Exception and its descendants.
// A value thrown that is no exception object travels in Thrown.
struct TExceptionObject {
  std::string Message;
  TValue Thrown;
  bool HasThrown = false;

  explicit TExceptionObject(std::string message) : Message(std::move(message)) {}
  TExceptionObject(std::string message, TValue thrown)
      : Message(std::move(message)), Thrown(std::move(thrown)), HasThrown(true) {}
};

} // namespace kv::script

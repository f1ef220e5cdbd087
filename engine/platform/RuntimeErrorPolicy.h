// What one engine does with a runtime error raised while it evaluates, instead of the process-wide hook:
//
//   RuntimeErrorPolicy policy{RuntimeErrorPolicy::Action::ErrorValue};
//   Value v = EvaluateUnderPolicy(policy, [&] { return engine->EvaluarFormula("NULL() > NULL()"); });
//   // v is "[Argument error: >]"; the process goes on, other engines are untouched.
//
// The policy holds for the evaluation on the calling thread only (the capture is thread-local), so engines
// on other threads, and the process-wide handler they may rely on, are untouched.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "platform/RuntimeError.h"
#include "value/Value.h"

namespace corvane {

struct RuntimeErrorPolicy {
  enum class Action {
    ProcessHook,  // the process-wide handler when one is installed, otherwise a thrown RuntimeError
    Throw,        // a thrown RuntimeError, whatever handler the process has
    ErrorValue,   // the evaluation answers the error value of RuntimeErrorText
    Handler,      // `handler` is called, then the evaluation answers the error value (unless it throws)
  };
  Action action = Action::ProcessHook;
  std::function<void(const RuntimeError&)> handler;
};

// The error value that stands for a runtime error: "[" + description + ": " + operation + "]".
[[nodiscard]] std::string RuntimeErrorText(const RuntimeError& error);

// Runs `evaluate` (which answers a Value) with runtime errors handled as `policy` says.
template <class Evaluate>
Value EvaluateUnderPolicy(const RuntimeErrorPolicy& policy, Evaluate&& evaluate) {
  using Action = RuntimeErrorPolicy::Action;
  if (policy.action == Action::ProcessHook) return std::forward<Evaluate>(evaluate)();
  ScopedRuntimeErrorCapture capture;
  try {
    return std::forward<Evaluate>(evaluate)();
  } catch (const RuntimeError& error) {
    if (policy.action == Action::Throw) throw;
    if (policy.action == Action::Handler && policy.handler) policy.handler(error);
    return Value(RuntimeErrorText(error));
  }
}

}  // namespace corvane

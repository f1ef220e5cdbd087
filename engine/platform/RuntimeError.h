// The process-wide hook for runtime errors.
//
// Formula failures are error values; the one fault that unwinds is an ordering comparison of values that
// have no order (two nils, arrays, hashes or objects). Such a fault is raised through RaiseRuntimeError: when
// a host has installed a handler (the acceptance runner's console handler), the handler receives it and
// ends the process; otherwise it is thrown as a RuntimeError exception for the host to catch. A host that wants
// one engine to behave otherwise, without touching the process, evaluates under a per-engine policy
// (platform/RuntimeErrorPolicy.h).
#pragma once

#include <stdexcept>
#include <string>

namespace corvane {

class RuntimeError : public std::runtime_error {
 public:
  RuntimeError(std::string subSystem, int subCode, std::string description, std::string operation)
      : std::runtime_error(description + " (" + operation + ")"),
        subSystem_(std::move(subSystem)),
        subCode_(subCode),
        description_(std::move(description)),
        operation_(std::move(operation)) {}

  [[nodiscard]] const std::string& SubSystem() const { return subSystem_; }
  [[nodiscard]] int SubCode() const { return subCode_; }
  [[nodiscard]] const std::string& Description() const { return description_; }
  [[nodiscard]] const std::string& Operation() const { return operation_; }

 private:
  std::string subSystem_;
  int subCode_;
  std::string description_;
  std::string operation_;
};

// A handler never returns: it ends the process.
using RuntimeErrorHandler = void (*)(const RuntimeError&);

// Installs the handler of every runtime error raised from now on; nullptr restores throwing.
void SetRuntimeErrorHandler(RuntimeErrorHandler handler);
[[nodiscard]] RuntimeErrorHandler GetRuntimeErrorHandler();

[[noreturn]] void RaiseRuntimeError(const RuntimeError& error);

// While one lives, runtime errors raised on this thread are thrown as RuntimeError to its owner, whatever handler
// is installed. For code that evaluates on trial and, when the trial fails, redoes the evaluation the way that
// counts: the trial must not end the process for a fault the real evaluation might not meet.
class ScopedRuntimeErrorCapture {
 public:
  ScopedRuntimeErrorCapture();
  ~ScopedRuntimeErrorCapture();
  ScopedRuntimeErrorCapture(const ScopedRuntimeErrorCapture&) = delete;
  ScopedRuntimeErrorCapture& operator=(const ScopedRuntimeErrorCapture&) = delete;
};

}  // namespace corvane

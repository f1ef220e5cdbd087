#include "platform/RuntimeError.h"

#include <atomic>
#include <cstdlib>

#include "platform/RuntimeErrorPolicy.h"

namespace corvane {
namespace {
// Atomic: a thread that installs or restores the handler must not race with another thread's engine reading
// it. Engines that evaluate under a per-engine policy never read it at all.
std::atomic<RuntimeErrorHandler> gHandler{nullptr};
thread_local int tCaptures = 0;
}  // namespace

ScopedRuntimeErrorCapture::ScopedRuntimeErrorCapture() { ++tCaptures; }
ScopedRuntimeErrorCapture::~ScopedRuntimeErrorCapture() { --tCaptures; }

void SetRuntimeErrorHandler(RuntimeErrorHandler handler) { gHandler.store(handler); }

RuntimeErrorHandler GetRuntimeErrorHandler() { return gHandler.load(); }

void RaiseRuntimeError(const RuntimeError& error) {
  if (tCaptures == 0) {
    if (const RuntimeErrorHandler handler = gHandler.load(); handler != nullptr) {
      handler(error);
      std::abort();  // a handler must not return; never fall back into the faulting evaluation
    }
  }
  throw error;
}

std::string RuntimeErrorText(const RuntimeError& error) {
  return "[" + error.Description() + ": " + error.Operation() + "]";
}

}  // namespace corvane

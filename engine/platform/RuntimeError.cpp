#include "platform/RuntimeError.h"

#include <cstdlib>

namespace corvane {
namespace {
RuntimeErrorHandler gHandler = nullptr;
thread_local int tCaptures = 0;
}  // namespace

ScopedRuntimeErrorCapture::ScopedRuntimeErrorCapture() { ++tCaptures; }
ScopedRuntimeErrorCapture::~ScopedRuntimeErrorCapture() { --tCaptures; }

void SetRuntimeErrorHandler(RuntimeErrorHandler handler) { gHandler = handler; }

RuntimeErrorHandler GetRuntimeErrorHandler() { return gHandler; }

void RaiseRuntimeError(const RuntimeError& error) {
  if (gHandler != nullptr && tCaptures == 0) {
    gHandler(error);
    std::abort();  // a handler must not return; never fall back into the faulting evaluation
  }
  throw error;
}

}  // namespace corvane

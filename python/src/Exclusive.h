// One thread at a time for an engine, or a record, that Python threads share.
//
// The module holds the interpreter lock while the engine runs, but Python code called from inside an
// evaluation (a host function, a runtime-error callable, a value's conversion) lets other threads run, and
// they may reach the same engine. An Exclusive serialises them: a thread that finds it held waits with the
// interpreter lock released, and takes it in the order threads asked. Its holder may take it again (a host
// function that evaluates with its own engine). A wait that would close a cycle (thread A holds engine 1 and
// waits for engine 2, which thread B holds while it waits for engine 1) raises RuntimeError instead, and the
// main thread waiting for it still answers Ctrl-C.
#pragma once

#include <pybind11/pybind11.h>

#include <condition_variable>
#include <deque>
#include <string>
#include <thread>
#include <utility>

namespace corvane_python {

namespace py = pybind11;

class Exclusive {
 public:
  // `what` names the object in the error of a wait that would deadlock ("engine", "record").
  explicit Exclusive(std::string what) : what_(std::move(what)) {}
  Exclusive(const Exclusive&) = delete;
  Exclusive& operator=(const Exclusive&) = delete;

  // The calling thread's hold; released when it goes out of scope.
  class Hold {
   public:
    explicit Hold(Exclusive& exclusive) : exclusive_(&exclusive) {}
    Hold(Hold&& other) noexcept : exclusive_(std::exchange(other.exclusive_, nullptr)) {}
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    Hold& operator=(Hold&&) = delete;
    ~Hold() {
      if (exclusive_ != nullptr) exclusive_->Release();
    }

   private:
    Exclusive* exclusive_;
  };

  // Called with the interpreter lock held; returns with it held.
  [[nodiscard]] Hold Acquire();

 private:
  void Release();
  [[nodiscard]] bool WouldDeadlock(std::thread::id self) const;
  void Wait(std::thread::id self);
  void GiveUpWaiting(std::thread::id self);

  const std::string what_;
  // Guarded by the module's one bookkeeping mutex (Exclusive.cpp), which the cycle check reads across objects.
  std::thread::id owner_;
  int depth_ = 0;                      // nested holds of the owner
  std::deque<std::thread::id> queue_;  // waiting threads, first come first served
  std::condition_variable handedOver_;
};

}  // namespace corvane_python

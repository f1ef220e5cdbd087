// One thread at a time for a shared engine or record (see Exclusive.h).
#include "Exclusive.h"

#include <chrono>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

namespace corvane_python {
namespace {

// Owners, depths, queues and who waits for what, across every Exclusive, since the cycle check follows them
// from one object to the next. Held only briefly and never while Python code runs.
std::mutex g_books;

// The Exclusive each waiting thread waits for. Kept for the life of the process.
std::unordered_map<std::thread::id, const Exclusive*>& Waiting() {
  static auto* waiting = new std::unordered_map<std::thread::id, const Exclusive*>();
  return *waiting;
}

// How often a waiting thread looks for a signal (Ctrl-C reaches the main thread even while it waits).
constexpr std::chrono::milliseconds kSignalPoll{50};

}  // namespace

Exclusive::Hold Exclusive::Acquire() {
  const std::thread::id self = std::this_thread::get_id();
  bool queued = false;
  {
    std::lock_guard books(g_books);
    if (depth_ == 0 || owner_ == self) {
      owner_ = self;
      ++depth_;
      return Hold(*this);
    }
    queued = !WouldDeadlock(self);
    if (queued) {
      queue_.push_back(self);
      Waiting()[self] = this;
    }
  }
  if (!queued) {
    throw std::runtime_error("this " + what_ +
                             " is in use by a thread that waits for one this thread holds; waiting for it here "
                             "would deadlock");
  }
  Wait(self);
  return Hold(*this);
}

// Whether waiting closes a cycle: the owner waits for an object whose owner waits ... for one this thread
// holds. Every object waited for has an owner, since a release hands it straight to the first in its queue.
bool Exclusive::WouldDeadlock(std::thread::id self) const {
  const Exclusive* next = this;
  for (std::size_t hops = 0; hops <= Waiting().size(); ++hops) {
    if (next->owner_ == self) return true;
    const auto waits = Waiting().find(next->owner_);
    if (waits == Waiting().end()) return false;
    next = waits->second;
  }
  return false;
}

void Exclusive::Wait(std::thread::id self) {
  for (;;) {
    bool handed = false;
    {
      py::gil_scoped_release released;
      std::unique_lock books(g_books);
      handed = handedOver_.wait_for(books, kSignalPoll, [&] { return owner_ == self; });
    }
    if (handed) return;
    if (PyErr_CheckSignals() != 0) {
      GiveUpWaiting(self);
      throw py::error_already_set();
    }
  }
}

void Exclusive::GiveUpWaiting(std::thread::id self) {
  {
    std::lock_guard books(g_books);
    if (owner_ != self) {
      std::erase(queue_, self);
      Waiting().erase(self);
      return;
    }
  }
  Release();  // handed over meanwhile
}

void Exclusive::Release() {
  std::lock_guard books(g_books);
  if (--depth_ > 0) return;
  if (queue_.empty()) {
    owner_ = std::thread::id();
    return;
  }
  owner_ = queue_.front();
  queue_.pop_front();
  depth_ = 1;
  Waiting().erase(owner_);
  handedOver_.notify_all();
}

}  // namespace corvane_python

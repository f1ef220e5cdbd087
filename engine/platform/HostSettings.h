// What a host sets per engine that the specified operations leave to the platform: the clock that Date(),
// Now() and Hour() read and the files that LoadFile and cv_MemoRead may read.
//
// Each function library carries its own, so engines on different threads (or side by side on one) are set
// independently; nothing here is process-wide. The defaults are the process's clock and the process's reach.
#pragma once

#include "platform/Clock.h"
#include "platform/FilePolicy.h"

namespace corvane {

struct HostSettings {
  ClockSource clock;  // empty: the process's clock (CurrentLocalTime)
  FilePolicy files;   // default: the process's reach

  [[nodiscard]] LocalTime Now() const { return clock ? clock() : CurrentLocalTime(); }
};

}  // namespace corvane

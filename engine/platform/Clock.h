// The local clock: today's date and the time of day, read by Date(), Now() and Hour().
//
// Each function library reads its own clock when its host sets one (HostSettings::clock); otherwise this
// process-wide clock, which tests can fix for every engine at once:
//
//   ScopedClockOverride fixed([] { return LocalTime{{2026, 6, 29}, 14 * 3'600'000 + 30 * 60'000}; });
//   library.Date();  // "29/06/26"
//   library.Hour(Value());  // 14
#pragma once

#include <functional>

#include "value/Calendar.h"

namespace corvane {

struct LocalTime {
  CivilDate date;
  int millisecondOfDay = 0;  // 0 to 86,399,999
  [[nodiscard]] int Hour() const { return millisecondOfDay / 3'600'000; }
};

using ClockSource = std::function<LocalTime()>;

// The current local date and time: from the system clock and the process's time zone, unless a test source
// is installed.
[[nodiscard]] LocalTime CurrentLocalTime();

// Installs a source for its lifetime and restores the previous one after.
class ScopedClockOverride {
 public:
  explicit ScopedClockOverride(ClockSource source);
  ~ScopedClockOverride();
  ScopedClockOverride(const ScopedClockOverride&) = delete;
  ScopedClockOverride& operator=(const ScopedClockOverride&) = delete;

 private:
  ClockSource previous_;
};

}  // namespace corvane

#include "platform/Clock.h"

#include <chrono>
#include <ctime>
#include <utility>

namespace corvane {

namespace {

ClockSource& InstalledSource() {
  static ClockSource source;
  return source;
}

LocalTime SystemLocalTime() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &seconds);
#else
  localtime_r(&seconds, &local);
#endif
  const auto millisecond = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  LocalTime time;
  time.date = CivilDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
  // A leap second (tm_sec 60) is folded into the last second of the day.
  const int second = local.tm_sec > 59 ? 59 : local.tm_sec;
  time.millisecondOfDay =
      ((local.tm_hour * 60 + local.tm_min) * 60 + second) * 1000 + static_cast<int>(millisecond);
  return time;
}

}  // namespace

LocalTime CurrentLocalTime() {
  const ClockSource& source = InstalledSource();
  return source ? source() : SystemLocalTime();
}

void SetClockForTesting(ClockSource source) { InstalledSource() = std::move(source); }

ScopedClockOverride::ScopedClockOverride(ClockSource source) : previous_(std::move(InstalledSource())) {
  InstalledSource() = std::move(source);
}

ScopedClockOverride::~ScopedClockOverride() { InstalledSource() = std::move(previous_); }

}  // namespace corvane

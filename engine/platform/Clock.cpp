#include "platform/Clock.h"

#include <chrono>
#include <ctime>
#include <mutex>
#include <utility>

namespace corvane {

namespace {

// The process-wide source, for tests that fix the moment of every engine at once. Engines that carry their own
// clock (HostSettings) never read it; the lock keeps those that do from racing with a test installing one.
ClockSource& InstalledSource() {
  static ClockSource source;
  return source;
}
std::mutex& SourceLock() {
  static std::mutex lock;
  return lock;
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
  time.millisecondOfDay = ((local.tm_hour * 60 + local.tm_min) * 60 + second) * 1000 + static_cast<int>(millisecond);
  return time;
}

}  // namespace

LocalTime CurrentLocalTime() {
  ClockSource source;
  {
    const std::lock_guard<std::mutex> hold(SourceLock());
    source = InstalledSource();
  }
  return source ? source() : SystemLocalTime();
}

ScopedClockOverride::ScopedClockOverride(ClockSource source) {
  const std::lock_guard<std::mutex> hold(SourceLock());
  previous_ = std::exchange(InstalledSource(), std::move(source));
}

ScopedClockOverride::~ScopedClockOverride() {
  const std::lock_guard<std::mutex> hold(SourceLock());
  InstalledSource() = std::move(previous_);
}

}  // namespace corvane

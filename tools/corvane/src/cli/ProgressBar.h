// A progress bar on a terminal's error stream, for runs long enough to need one.
//
//   ProgressBar bar(err, enabled, total);
//   for (...) { ...; bar.Update(done); }
//   bar.Finish();   // erases the bar
//
// Nothing is drawn until the run has taken kDelay, so quick runs leave the stream untouched, and the bar is
// redrawn at most every kInterval. When not enabled it writes nothing at all.
#pragma once

#include <chrono>
#include <cstddef>
#include <iosfwd>

namespace corvane_tool {

class ProgressBar {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kDelay{500};
  static constexpr std::chrono::milliseconds kInterval{100};

  ProgressBar(std::ostream& stream, bool enabled, std::size_t total);
  ~ProgressBar() { Finish(); }
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  // `done` of the total are complete; `now` is injectable for tests.
  void Update(std::size_t done, Clock::time_point now = Clock::now());
  // Erases the bar if one was drawn.
  void Finish();

 private:
  std::ostream& stream_;
  bool enabled_;
  std::size_t total_;
  Clock::time_point start_;
  Clock::time_point lastDraw_{};
  bool drawn_ = false;
};

}  // namespace corvane_tool

#include "cli/ProgressBar.h"

#include <ostream>
#include <string>

namespace corvane_tool {
namespace {

constexpr std::size_t kBarWidth = 30;
constexpr const char* kEraseLine = "\r\x1b[K";

}  // namespace

ProgressBar::ProgressBar(std::ostream& stream, bool enabled, std::size_t total)
    : stream_(stream), enabled_(enabled), total_(total), start_(Clock::now()) {}

void ProgressBar::Update(std::size_t done, Clock::time_point now) {
  if (!enabled_ || total_ == 0 || now - start_ < kDelay) return;
  if (drawn_ && now - lastDraw_ < kInterval && done < total_) return;
  const std::size_t filled = done >= total_ ? kBarWidth : done * kBarWidth / total_;
  std::string line = kEraseLine;
  line += '[';
  line.append(filled, '#');
  line.append(kBarWidth - filled, ' ');
  line += "] " + std::to_string(done) + "/" + std::to_string(total_) + " records";
  stream_ << line << std::flush;
  drawn_ = true;
  lastDraw_ = now;
}

void ProgressBar::Finish() {
  if (!drawn_) return;
  stream_ << kEraseLine << std::flush;
  drawn_ = false;
}

}  // namespace corvane_tool

// Bounds on the work a single formula can ask for.
//
// A formula is report data: a width, a count or a replacement written in it must not be able to exhaust the
// process's memory. Functions that build a text larger than their input check the size they are about to
// build against these limits and answer their rejection text instead.
#pragma once

#include <cstddef>

namespace corvane {

// The largest text (in bytes) that a library function builds.
inline constexpr std::size_t kMaxTextBytes = 16u << 20;

}  // namespace corvane

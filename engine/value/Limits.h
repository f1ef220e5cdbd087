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

// The most decimals a number carries: its text form has at most this many digits after the point. Far past
// what a double holds (its last digit stands within about 325 decimals), and a count a host gives beyond it is
// refused at the C API and clamped by Value::Number, so that no text form runs to gigabytes.
inline constexpr int kMaxDecimals = 1 << 16;

}  // namespace corvane

// The exit codes of every corvane command, the same for each of them (README.md lists them).
#pragma once

namespace corvane_tool {

inline constexpr int kExitOk = 0;
inline constexpr int kExitRuntimeError = 1;  // a runtime error ended the run, or the tool itself failed
inline constexpr int kExitUsage = 2;         // bad usage, unreadable or invalid input, unwritable output
inline constexpr int kExitMistakes = 3;      // `explain` listed likely mistakes
inline constexpr int kExitErrorResults = 4;  // `eval --strict`: some evaluation recorded an error

}  // namespace corvane_tool

// The diagnostic block written to the standard error stream when a runtime error escapes the engine.
//
// It is the same block the acceptance runner's console error handler writes, so that scripts reading either
// program's error stream see one format. Every line ends with carriage return and line feed:
//
//
//   ERROR CORVANE NO INTERACTIVO
//   SubSystem: BASE
//   SubCode:       1075
//   Description: Argument error
//   Operation: >
//   Stack:
//
// The tool has no record of the active calls, so the stack section is the "Stack:" line alone.
#pragma once

#include <string>

#include "platform/RuntimeError.h"

namespace corvane_tool {

[[nodiscard]] std::string ConsoleErrorBlock(const corvane::RuntimeError& error);

}  // namespace corvane_tool

// The diagnostic block written to the standard error stream when a runtime error escapes the engine.
//
// The acceptance runner's console error handler and the corvane tool both write it, so that scripts reading
// either program's error stream see one format. Every line ends with carriage return and line feed:
//
//
//   ERROR CORVANE NO INTERACTIVO
//   SubSystem: BASE
//   SubCode:       1075
//   Description: Argument error
//   Operation: >
//   Stack:
//
// SubCode is a number, so it is right-aligned in its display width. Neither program keeps a record of its
// active calls, so the stack section is the "Stack:" line alone.
#pragma once

#include <string>

#include "platform/RuntimeError.h"

namespace corvane {

[[nodiscard]] std::string ConsoleErrorBlock(const RuntimeError& error);

}  // namespace corvane

// The console error handler: the runner's answer to a runtime error that escapes the engine.
//
// Formula failures come back as error values; what reaches this handler is a fault such as an ordering
// comparison of two values without order. The handler writes a diagnostic block to the standard error
// stream and ends the process with exit code 1 at once: no summary line, no further checks.
//
//   INSTALLCONSOLEERRORHANDLER();
//   engine.EvaluarFormula("NULL > NULL");   // never returns: the block goes to stderr, exit code 1
#pragma once

#include <string>

#include "platform/ConsoleErrorBlock.h"  // the block the handler writes
#include "platform/RuntimeError.h"

namespace corvane {

// Makes CONSOLEERRORHANDLER the handler of every runtime error raised from now on.
void INSTALLCONSOLEERRORHANDLER();

// Writes ConsoleErrorBlock(error) to the standard error stream and ends the process with exit code 1.
[[noreturn]] void CONSOLEERRORHANDLER(const RuntimeError& error);

}  // namespace corvane

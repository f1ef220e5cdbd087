#include "ConsoleErrorHandler.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace corvane {

void INSTALLCONSOLEERRORHANDLER() { SetRuntimeErrorHandler(&CONSOLEERRORHANDLER); }

void CONSOLEERRORHANDLER(const RuntimeError& error) {
  const std::string block = ConsoleErrorBlock(error);
  // Failure lines already written must not be lost, so both streams are flushed before the process ends.
  std::cout.flush();
  std::cerr.write(block.data(), static_cast<std::streamsize>(block.size()));
  std::cerr.flush();
  std::fflush(nullptr);
  // _Exit ends the run where it stands: the engine is not ended and no destructor runs under the fault.
  std::_Exit(1);
}

}  // namespace corvane

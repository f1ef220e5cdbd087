#include "ConsoleErrorHandler.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "value/Value.h"

namespace corvane {

void INSTALLCONSOLEERRORHANDLER() { SetRuntimeErrorHandler(&CONSOLEERRORHANDLER); }

std::string ConsoleErrorBlock(const RuntimeError& error) {
  std::string block = "\r\nERROR CORVANE NO INTERACTIVO\r\n";
  block += "SubSystem: " + DisplayText(Value(error.SubSystem())) + "\r\n";
  block += "SubCode: " + DisplayText(Value(error.SubCode())) + "\r\n";
  block += "Description: " + DisplayText(Value(error.Description())) + "\r\n";
  block += "Operation: " + DisplayText(Value(error.Operation())) + "\r\n";
  block += "Stack:\r\n";
  return block;
}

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

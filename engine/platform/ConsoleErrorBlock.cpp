#include "platform/ConsoleErrorBlock.h"

#include "value/Value.h"

namespace corvane {

std::string ConsoleErrorBlock(const RuntimeError& error) {
  std::string block = "\r\nERROR CORVANE NO INTERACTIVO\r\n";
  block += "SubSystem: " + DisplayText(Value(error.SubSystem())) + "\r\n";
  block += "SubCode: " + DisplayText(Value(error.SubCode())) + "\r\n";
  block += "Description: " + DisplayText(Value(error.Description())) + "\r\n";
  block += "Operation: " + DisplayText(Value(error.Operation())) + "\r\n";
  block += "Stack:\r\n";
  return block;
}

}  // namespace corvane

#include "ConsoleErrorBlock.h"

#include "value/Value.h"

namespace corvane_tool {

std::string ConsoleErrorBlock(const corvane::RuntimeError& error) {
  using corvane::DisplayText;
  using corvane::Value;
  constexpr const char* kLineEnd = "\r\n";
  std::string block;
  block.append(kLineEnd);
  block.append("ERROR CORVANE NO INTERACTIVO").append(kLineEnd);
  block.append("SubSystem: ").append(DisplayText(Value(error.SubSystem()))).append(kLineEnd);
  // A number's display text is right-aligned in its display width: ten positions for a subcode.
  block.append("SubCode: ").append(DisplayText(Value(error.SubCode()))).append(kLineEnd);
  block.append("Description: ").append(DisplayText(Value(error.Description()))).append(kLineEnd);
  block.append("Operation: ").append(DisplayText(Value(error.Operation()))).append(kLineEnd);
  block.append("Stack:").append(kLineEnd);
  return block;
}

}  // namespace corvane_tool

// Raises a runtime error under the console error handler, the way the runner would meet one mid-run.
//
//   runtime_error_driver raise     the argument error of ">" straight through the runtime-error hook
//   runtime_error_driver formula   an engine evaluating "NULL > NULL"
//
// A failure line is written first, to show that output already written survives the handler; the summary
// line after the fault must never appear.
#include <cstdio>
#include <string_view>

#include "Assertions.h"
#include "ConsoleErrorHandler.h"
#include "evaluador/TEvaluadorFormulas.h"
#include "platform/RuntimeError.h"

int main(int argc, char** argv) {
  using namespace corvane;
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode != "raise" && mode != "formula") {
    std::fputs("usage: runtime_error_driver raise|formula\n", stderr);
    return 2;
  }
  INSTALLCONSOLEERRORHANDLER();
  LOGLINE("FAIL antes del error");
  if (mode == "raise") {
    RaiseRuntimeError(RuntimeError("BASE", 1075, "Argument error", ">"));
  } else {
    auto engine = TEvaluadorFormulas::New();
    engine->Create();
    (void)engine->EvaluarFormula(Value("NULL > NULL"), Value::NewHash());
  }
  LOGLINE(SummaryLine(0));
  return 0;
}

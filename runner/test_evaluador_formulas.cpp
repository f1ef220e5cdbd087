// The acceptance runner: a console program without arguments that runs the acceptance suite against one
// engine, prints the failure lines and a summary line, and exits with the number of failed checks.
#include <memory>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#endif

#include "AcceptanceSuite.h"
#include "Assertions.h"
#include "ConsoleErrorHandler.h"
#include "evaluador/TEvaluadorFormulas.h"

namespace corvane {

int MAIN() {
#ifdef _WIN32
  // Lines carry their own carriage returns; text mode would double them.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  const Value base = SuiteBaseHash();
  int failures = 0;
  INSTALLCONSOLEERRORHANDLER();
  std::shared_ptr<TEvaluadorFormulas> engine = TEvaluadorFormulas::New();
  engine->Create();
  failures += RunAcceptanceSuite(*engine, base);
  LOGLINE(SummaryLine(failures));
  engine->End();
  return failures;
}

}  // namespace corvane

int main() { return corvane::MAIN(); }

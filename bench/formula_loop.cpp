// Evaluates one formula over the cycled bench records a given number of times, for instruction counts: run it
// twice under callgrind with different counts and divide the difference by the difference in evaluations, so
// the records' set-up and the formula's one-off compile drop out (bench/formula_instructions.sh does that).
//
//   corvane_formula_loop EVALUATIONS FORMULA
//
// Prints a checksum of the results, so that two libraries can be shown to answer alike. A formula that answers an
// error value on any cycled record is refused (exit 1): it would count the error path, not the formula.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "LeanBaselines.h"
#include "RecordFixture.h"
#include "evaluador/TEvaluadorFormulas.h"

// A digest of a result cheap enough not to weigh in the count: the number with its decimals, or the text.
std::size_t Digest(const corvane::Value& result) {
  if (result.IsNumber()) return std::hash<double>{}(result.Number()) * 7 + static_cast<std::size_t>(result.Decimals());
  if (const std::string* text = result.IfText()) return std::hash<std::string>{}(*text);
  return static_cast<std::size_t>(result.kind());
}

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s EVALUATIONS FORMULA\n", argv[0]);
    return 2;
  }
  const long evaluations = std::atol(argv[1]);
  const std::vector<corvane::Value> records = corvane::bench::MakeRecords();
  auto engine = corvane::TEvaluadorFormulas::New();
  engine->Create();
  const corvane::Value formula(argv[2]);
  for (const corvane::Value& record : records) {
    const corvane::Value result = engine->EvaluarFormula(formula, record);
    if (corvane::bench::IsErrorValue(result)) {
      std::fprintf(stderr, "%s answers the error value %s\n", argv[2], result.Text().c_str());
      return 1;
    }
  }
  std::size_t checksum = 0;
  for (long i = 0; i < evaluations; ++i) {
    const corvane::Value result =
        engine->EvaluarFormula(formula, records[static_cast<std::size_t>(i) & (corvane::bench::kCycledRecords - 1)]);
    checksum = checksum * 31 + Digest(result);
  }
  std::printf("%zu\n", checksum);
  return 0;
}

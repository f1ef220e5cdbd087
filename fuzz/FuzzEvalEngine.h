// The tool's evaluation engine for fuzz targets that run whole commands: the same engine, with a small work
// limit so that one input ends in milliseconds whatever its formulas ask for.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "eval/EvalEngine.h"
#include "evaluador/TEvaluadorFormulas.h"
#include "formats/JsonInput.h"

namespace corvane::fuzz {

inline constexpr std::uint64_t kFuzzWorkLimit = 200000;

class FuzzEvalEngine final : public corvane_tool::EvalEngine {
 public:
  FuzzEvalEngine() : engine_(TEvaluadorFormulas::New()) {
    engine_->Create();
    engine_->SetWorkLimit(kFuzzWorkLimit);
  }
  void SetOpciones(const Value& options) override { engine_->SetOpciones(options); }
  void SetEstadoEjecucion(const Value& state) override { engine_->SetEstadoEjecucion(state); }
  Value Evaluate(const Value& formula, const Value& variables, bool condition) override {
    return condition ? engine_->EvaluarCondicion(formula, variables) : engine_->EvaluarFormula(formula, variables);
  }
  [[nodiscard]] const std::string& LastError() const override { return engine_->GetLastError(); }
  void ResetLastError() override { engine_->ResetLastError(); }

 private:
  std::shared_ptr<TEvaluadorFormulas> engine_;
};

// Every line of a JSON Lines output parses as one JSON value.
inline bool EveryLineIsJson(std::string_view output) {
  while (!output.empty()) {
    const std::size_t end = std::min(output.find('\n'), output.size());
    if (!corvane_tool::ParseJsonValue(output.substr(0, end)).ok) return false;
    output.remove_prefix(std::min(end + 1, output.size()));
  }
  return true;
}

}  // namespace corvane::fuzz

// What `eval` asks of an engine. The tool runs the formula engine through MakeFormulaEngine; tests put an
// engine of their own in its place to drive the command's own logic.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/FilePolicy.h"
#include "value/Value.h"

namespace corvane_tool {

class EvalEngine {
 public:
  virtual ~EvalEngine() = default;
  virtual void SetOpciones(const corvane::Value& options) = 0;
  virtual void SetEstadoEjecucion(const corvane::Value& state) = 0;
  // EvaluarFormula, or EvaluarCondicion when `condition`, of the formula text (a text value, which a run
  // makes once and passes for every record); may throw corvane::RuntimeError.
  virtual corvane::Value Evaluate(const corvane::Value& formula, const corvane::Value& variables, bool condition) = 0;
  [[nodiscard]] virtual const std::string& LastError() const = 0;
  // Clears the last error, so that the next evaluation's error is its own (ResetLastError).
  virtual void ResetLastError() = 0;
  // An evaluation still running at `deadline` stops there and answers the cancelled error value; the
  // workbench's answer to one request keeps to its time budget even inside one long formula. The time
  // point's maximum for none.
  virtual void StopAt(std::chrono::steady_clock::time_point /*deadline*/) {}
};

// A TEvaluadorFormulas made with New and Create.
[[nodiscard]] std::unique_ptr<EvalEngine> MakeFormulaEngine();
// The same with another bound on the work of one evaluation (TEvaluadorFormulas::SetWorkLimit).
[[nodiscard]] std::unique_ptr<EvalEngine> MakeLimitedFormulaEngine(std::uint64_t workLimit);
// The same with LoadFile and cv_MemoRead reaching only what `files` allows.
[[nodiscard]] std::unique_ptr<EvalEngine> MakeConfinedFormulaEngine(const corvane::FilePolicy& files);

}  // namespace corvane_tool

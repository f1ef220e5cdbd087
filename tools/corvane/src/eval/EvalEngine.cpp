#include "eval/EvalEngine.h"

#include "evaluador/TEvaluadorFormulas.h"
#include "funciones/TFuncFormulas.h"

namespace corvane_tool {
namespace {

using corvane::Value;

class FormulaEngine final : public EvalEngine {
 public:
  explicit FormulaEngine(std::uint64_t workLimit = corvane::TEvaluadorFormulas::kDefaultWorkLimit)
      : engine_(corvane::TEvaluadorFormulas::New()) {
    engine_->Create();
    engine_->SetWorkLimit(workLimit);
  }
  void SetOpciones(const Value& options) override { engine_->SetOpciones(options); }
  void SetEstadoEjecucion(const Value& state) override { engine_->SetEstadoEjecucion(state); }
  Value Evaluate(const Value& formula, const Value& variables, bool condition) override {
    return condition ? engine_->EvaluarCondicion(formula, variables) : engine_->EvaluarFormula(formula, variables);
  }
  [[nodiscard]] const std::string& LastError() const override { return engine_->GetLastError(); }
  void ResetLastError() override { engine_->ResetLastError(); }
  corvane::FilePolicy& Files() { return engine_->oFuncFormulas->host.files; }
  void StopAt(std::chrono::steady_clock::time_point deadline) override {
    if (deadline == std::chrono::steady_clock::time_point::max()) {
      engine_->SetInterruptCheck({});
      return;
    }
    engine_->SetInterruptCheck([deadline] { return std::chrono::steady_clock::now() > deadline; });
  }

 private:
  std::shared_ptr<corvane::TEvaluadorFormulas> engine_;
};

}  // namespace

std::unique_ptr<EvalEngine> MakeFormulaEngine() { return std::make_unique<FormulaEngine>(); }

std::unique_ptr<EvalEngine> MakeLimitedFormulaEngine(std::uint64_t workLimit) {
  return std::make_unique<FormulaEngine>(workLimit);
}

std::unique_ptr<EvalEngine> MakeConfinedFormulaEngine(const corvane::FilePolicy& files) {
  auto engine = std::make_unique<FormulaEngine>();
  engine->Files() = files;
  return engine;
}

}  // namespace corvane_tool

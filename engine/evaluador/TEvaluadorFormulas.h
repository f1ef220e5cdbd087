// TEvaluadorFormulas: the report-formula engine.
//
// Report code creates one engine, configures it with options, a function library and the execution state of
// the report run, and then asks it to evaluate formula texts many times, once per field, record and page:
//
//   auto engine = TEvaluadorFormulas::New();
//   engine->Create();                                   // attaches a new function library
//   Value vars = Value::NewHash();
//   vars.HashRef()->Set("TOTAL", Value::Number(1234.56, 2));
//   Value v = engine->EvaluarFormula("IF(TOTAL > 1000, \"VIP\", \"Normal\")", vars);   // "VIP"
//
// Failures inside formulas never throw: they come back as error values (texts in square brackets) and the
// last one is kept in cLastError. The one fault that unwinds is an ordering comparison of values without
// order (see platform/RuntimeError.h).
//
// The engine remembers the classification and the plan of every formula text it meets, so that a report
// pays for the analysis once, not once per record. That memory keeps to a byte budget, 32 MiB unless report
// code sets another with SetFormulaCacheLimit (FormulaCacheBytes tells what is held): a host that writes
// record values into formula texts makes a new text per record, and beyond the budget the entries not used
// lately are forgotten and analysed again when met. Results never depend on what was forgotten, and a plan
// that report code holds stays valid after its entry is gone.
//
// The class is the façade of the engine's operations; each step lives behind a header of its own:
//   Scanner.h / .cpp        cutting formula text at top level, as views; the scanner's walk
//   Classification.h / .cpp what a formula text is, and its parts (PlanFormula caches it per text)
//   Rules.h / .cpp          the rule book: conditions, comparisons, operators, call routes, error texts
//   Variables.h / .cpp      leaves: literals, condition words, constants, variables, formula variables
//   CompiledForm.h          the compiled form of a formula: one node tree, run by CompiledEvaluator.cpp
//   Compiler.h / .cpp       compiling a formula into nodes: its plan, its form without plan, the direct walk
//   PlanHash.cpp            a plan's hash form, written from nodes and loaded into them
//   Routes.h                the routes tests and fuzz targets compare: the walk, a loaded plan hash, Sum
//   FormulaCaches.h / .cpp  the classification and plan caches, their byte budget and their eviction
//   RunningSums.h / .cpp    Sum over a whole run in linear time: each detail record's share counted once
//   GroupTotals.h / .cpp    the group rule and the walk of the totals per group (GroupSum, GroupTotal, ...)
// and the operations themselves in
//   Engine.cpp              life cycle, configuration, constants, execution state (this header's data)
//   Evaluation.cpp          EvaluarFormula and the public evaluation operations: the route of every formula
//   FormulaPlans.cpp        CompileFormulaPlan and EvaluateFormulaPlan: the plans report code holds
//   SimpleAccumulators.cpp  conditional totals reduced to two cheap calls per record
//   ReportContext.cpp       Page, Recno, Previous, Next, GroupChanged and the dispatcher
//   PagingByKey.cpp         PageBy, TotalPagesBy, LastPageBy
//   Aggregates.cpp          Sum, the totals per group, AskString, ProjectPath
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "evaluador/Classification.h"
#include "evaluador/FormulaCaches.h"
#include "evaluador/NamePlaces.h"
#include "evaluador/RecentForms.h"
#include "evaluador/Rules.h"
#include "evaluador/Scanner.h"
#include "value/Value.h"

namespace corvane {

class TFuncFormulas;
class RunningSums;
enum class GroupFunction : std::uint8_t;
struct CompiledPlan;

// One operand of an arithmetic chain and the operator written before it ('\0' for the first operand).
struct ArithmeticPair {
  std::string operand;
  char op = '\0';
  friend bool operator==(const ArithmeticPair&, const ArithmeticPair&) = default;
};

// The first top-level comparison of a text.
struct Comparison {
  std::string left;
  std::string op;  // ">=", "<=", "==", "!=", "<>", ">" or "<"
  std::string right;
  friend bool operator==(const Comparison&, const Comparison&) = default;
};

// The named colour constants, in their fixed order.
[[nodiscard]] HashPtr LLCOLORCONSTANTS();
// A quoted literal's body as text: doubled quotes first, then backslash escapes.
[[nodiscard]] std::string ORVEXUNESCAPEFORMULALITERAL(std::string_view body, char quote);

class TEvaluadorFormulas : public Object {
 public:
  // Nesting beyond this depth (parentheses, parts, formula-variable hops) answers the invalid-expression
  // error value instead of recursing further: generous for real templates, far below what the stack holds.
  static constexpr int kMaxNestingDepth = 200;

  explicit TEvaluadorFormulas(const Value& opciones = Value(), std::shared_ptr<TFuncFormulas> funcFormulas = nullptr);
  ~TEvaluadorFormulas() override;
  [[nodiscard]] std::string_view ClassName() const override { return "TEVALUADORFORMULAS"; }

  // ---- Data members (public, in declaration order) -------------------------------------------------------
  Value hOpciones;                // the caller's option hash, kept by reference
  HashPtr hConstantes;            // upper-case name -> constant value
  HashPtr hVariablesResolviendo;  // formula variables being resolved right now (recursion guard)
  Value hEstadoEjecucion;         // the execution state of the report run (a hash)
  // The two caches of formula analysis, read-only; they keep together to a byte budget (SetFormulaCacheLimit).
  // text -> classification (the key is a view into the node's `source`)
  ClassificationCacheView hFormulaPlanCache{&formulaCaches_, &FormulaCaches::classifications};
  // stripped text -> plan hash, or false (the key is a view into one of the engine's formula texts)
  PlanCacheView hExecutablePlanCache{&formulaCaches_, &FormulaCaches::plans};
  HashPtr hResolvedVariableCache;                // formula-variable name as written -> resolved value
  std::shared_ptr<TFuncFormulas> oFuncFormulas;  // the function library, or nullptr
  std::string cLastError;                        // the last error value made
  bool lCreated = false;

  // ---- Life cycle and configuration ------------------------------------------------------------------------
  [[nodiscard]] static std::shared_ptr<TEvaluadorFormulas> New(const Value& opciones = Value(),
                                                               std::shared_ptr<TFuncFormulas> funcFormulas = nullptr);
  TEvaluadorFormulas& Init(const Value& opciones = Value(), std::shared_ptr<TFuncFormulas> funcFormulas = nullptr);
  TEvaluadorFormulas& Create();
  Value End();
  TEvaluadorFormulas& SetOpciones(const Value& opciones);
  TEvaluadorFormulas& SetFuncFormulas(std::shared_ptr<TFuncFormulas> funcFormulas);
  TEvaluadorFormulas& SetEstadoEjecucion(const Value& estado);
  TEvaluadorFormulas& ClearResolvedVariableCache();
  // The byte budget shared by the classification and plan caches: FormulaCaches::kDefaultLimit (32 MiB) until
  // set, FormulaCaches::kUnlimited to never forget. Beyond it the entries not used lately are forgotten
  // and analysed again when met; results never change. Lowering it evicts at once; End keeps it, Init
  // restores the default.
  TEvaluadorFormulas& SetFormulaCacheLimit(std::size_t bytes);
  // The work one evaluation may do, in units: a level of the formula evaluated, or 64 bytes of text that a
  // library function took or made. Past it the evaluation stops and answers "[Limite de trabajo excedido: "
  // + formula + "]". kDefaultWorkLimit (a few seconds of work) until set; kUnlimitedWork never stops.
  static constexpr std::uint64_t kDefaultWorkLimit = 50'000'000;
  static constexpr std::uint64_t kUnlimitedWork = 0;
  TEvaluadorFormulas& SetWorkLimit(std::uint64_t units);
  [[nodiscard]] std::uint64_t WorkLimit() const { return workLimit_; }
  // Safe from any thread: the evaluation running now stops within a few microseconds and answers
  // "[Evaluacion cancelada: " + formula + "]"; with none running, nothing happens.
  void Cancel() noexcept { cancelRequested_.store(true, std::memory_order_relaxed); }
  // Called on the evaluating thread every few thousand units of work; answering true cancels the evaluation
  // (a host's interrupt key). Empty to stop asking.
  TEvaluadorFormulas& SetInterruptCheck(std::function<bool()> check);
  [[nodiscard]] std::size_t FormulaCacheLimit() const { return formulaCaches_.limit(); }
  // The estimated bytes the two caches hold now, with the formula texts they keep.
  [[nodiscard]] std::size_t FormulaCacheBytes() const { return formulaCaches_.bytes(); }
  [[nodiscard]] static Value EstadoEjecucionPorDefecto();

  // ---- Evaluation (public) ---------------------------------------------------------------------------------
  Value Evaluar(const Value& formula, const Value& variables = Value());
  std::string EvaluarTexto(const Value& formula, const Value& variables = Value());
  std::string ResolverTexto(const Value& formula, const Value& variables = Value());
  Value EvaluarFormula(const Value& formula, const Value& variables = Value());
  Value EvaluarCondicion(const Value& condicion, const Value& variables = Value());  // {lVisible, cMotivo}
  bool CumpleCondicion(const Value& condicion, const Value& variables = Value());

  // ---- Last error --------------------------------------------------------------------------------------------
  [[nodiscard]] bool EsResultadoError(const Value& ignored = Value()) const;
  [[nodiscard]] const std::string& GetLastError() const { return cLastError; }
  void ResetLastError() { cLastError.clear(); }

  // ---- Compiled plans (public) -------------------------------------------------------------------------------
  Value CompileFormulaPlan(const Value& formula);
  Value EvaluateFormulaPlan(const Value& plan, const Value& variables = Value());
  // The compiled form a host holds for a formula it evaluates record after record: the formula's plan when it
  // has one, else the compiled form of its walk; nullptr for a formula that is empty once trimmed (which
  // answers ""). EvaluateHeldForm answers what EvaluarFormula answers for the text, without finding the text
  // in the caches again; the form stays valid however the caches change.
  std::shared_ptr<const CompiledPlan> HoldFormulaForm(const Value& formula);
  Value EvaluateHeldForm(const CompiledPlan& form, const Value& variables) { return RunPlan(form, variables); }
  Value CompileSimpleAccumulatorPlan(const Value& plan);
  [[nodiscard]] bool SimpleAccumulatorFalseIsZero(const Value& accumulator) const;
  bool EvaluateSimpleAccumulatorCondition(const Value& accumulator, const Value& variables);
  Value EvaluateSimpleAccumulatorValue(const Value& accumulator, bool condition, const Value& variables);

  // ---- The engine's named steps -------------------------------------------------------------------------------
  // The steps the engine's operations are made of, public so that tests and the command-line tool can show how
  // the engine reads a formula; report code has no reason to call them. Steps without a name of their own live
  // behind their own headers: Scanner.h, Classification.h, Rules.h, Routes.h.

  // Classification (cached per exact text).
  ClassificationNodePtr PlanFormula(std::string_view text);

  // Plans.
  Value BuildExecutablePlan(std::string_view text);
  bool FormulaPlanTruthy(const Value& value);
  Value BuildSimpleAccumulatorConditions(const Value& node);
  Value BuildSimpleAccumulatorOperand(const Value& node);
  Value EvaluateSimpleAccumulatorOperand(const Value& operand, const Value& variables);

  // Evaluation steps.
  Value ResolverIf(std::string_view formula, std::span<const std::string_view> argumentos, const Value& variables);
  Value ResolverIIf(std::string_view formula, std::span<const std::string_view> argumentos, const Value& variables);
  Value EvaluarOperacionAritmetica(std::span<const ArithmeticPart> pares, const Value& variables);
  bool CompararValores(const Value& left, std::string_view op, const Value& right);
  [[nodiscard]] static std::optional<bool> ValorBooleanoCondicion(std::string_view text);

  // Leaves, variables and constants.
  Value ResolverArgumentoFuncion(std::string_view text, const Value& variables);
  Value ValorVariable(std::string_view name, const Value& variables);
  Value ResolveVariableValue(std::string_view name, const Value& raw, const Value& variables);
  Value VariableNoEncontrada(std::string_view name);
  [[nodiscard]] bool EsConstante(std::string_view name) const;
  [[nodiscard]] Value ValorConstante(std::string_view name) const;

  // Scanner: pure functions of the text.
  [[nodiscard]] static std::vector<std::string> SepararTopLevel(std::string_view text, std::string_view separators);
  [[nodiscard]] static std::vector<std::string> SepararPorSuma(std::string_view text);
  [[nodiscard]] static std::vector<std::string> SepararArgumentos(std::string_view text);
  [[nodiscard]] static std::vector<std::string> SepararPorOperadorLogico(std::string_view text, std::string_view op);
  [[nodiscard]] static std::optional<Comparison> SepararComparacion(std::string_view text);
  [[nodiscard]] static std::vector<ArithmeticPair> SepararPorOperadoresAritmeticos(std::string_view text,
                                                                                   std::string_view operators,
                                                                                   bool unaryMinus);
  [[nodiscard]] static std::vector<ArithmeticPair> SepararPorResta(std::string_view text);
  [[nodiscard]] static std::string QuitarParentesisExternos(std::string_view text);
  [[nodiscard]] static bool ParentesisExternosEnvuelvenTodo(std::string_view text);
  [[nodiscard]] static bool EsLiteralTextoCompleto(std::string_view text);
  [[nodiscard]] static bool IsIdentifier(std::string_view text);
  [[nodiscard]] static bool EsLlamadaFuncion(std::string_view text);
  [[nodiscard]] static std::string NormalizarNombreFuncion(std::string_view name);

  // Report context: functions the engine answers from its execution state and options.
  [[nodiscard]] static bool EsFuncionInternaMotor(std::string_view name);
  Value ResolverFuncionInternaMotor(std::string_view name, std::span<const std::string_view> argumentos,
                                    const Value& variables);
  Value EvaluarExpresionRegistroRelativo(std::string_view expresion, const Value& variables, const Value& registro);
  bool GroupChanged(std::string_view expresion, const Value& variables, double indiceRegistro);
  double PageBy(std::string_view expresion, const Value& variables);
  double TotalPagesBy(std::string_view expresion, const Value& variables);
  std::string ResolverClavePaginacion(std::string_view expresion, const Value& variables);
  std::vector<double> PaginasPorClave(std::string_view clave);
  // The running sum; over detail records it counts each record's share once per run where the result is
  // provably the one the definition gives (EngineRoutes::SumByDefinition), and otherwise is the definition.
  Value Sum(std::string_view expresion, const Value& variables);
  // A total per group (GroupTotals.h) for the call's argument texts: the value expression then the group key,
  // or the key alone for GroupCount. Carried from record to record like Sum where that provably gives the
  // definition's answer (EngineRoutes::GroupByDefinition), the definition everywhere else.
  Value Group(GroupFunction function, std::span<const std::string_view> argumentos, const Value& variables);
  Value AskString(std::span<const std::string_view> argumentos, const Value& variables);
  Value ProjectPath(std::span<const std::string_view> argumentos, const Value& variables);

  // Records and answers an error value.
  Value ErrorValue(const Value& value);

 private:
  // Runs compiled forms; it shares the nesting count below.
  friend class CompiledEvaluator;
  // Compiles plans and forms, holding their texts in the caches and reading the plan cache.
  friend class Compiler;
  // The other routes of a formula, run by the tests and fuzz targets that prove them equal (Routes.h).
  friend class EngineRoutes;
  // Reads the counters below to tell whether an evaluation depended on anything but the record it was given.
  friend class RunningSums;

  // ---- Internal steps ----
  // The cached plan of a stripped text (a plan hash, or false for a text without plan), built on first use;
  // the reference stays valid until the caches add their next entry.
  const Value& CachedPlan(std::string_view strippedText);
  // The plan cache's entry of a stripped text, made on first use; valid until the caches add their next entry.
  // A text with a plan keeps its compiled plan there, and its hash form once report code has asked for it.
  FormulaCaches::PlanSlot& CachedPlanEntry(std::string_view strippedText);
  Value RunPlan(const CompiledPlan& plan, const Value& variables);
  // How a condition holds, given as a value (EvaluarCondicion) or as its text (IF's first argument).
  rules::ConditionOutcome ConditionOf(const Value& condicion, const Value& variables);
  rules::ConditionOutcome ConditionOfText(std::string_view source, const Value& variables);
  // EvaluarFormula for a text form, which must stay unchanged until the evaluation returns (the caller's
  // formula, or a part held by the classification node being walked).
  Value EvaluateFormulaText(std::string_view source, const Value& variables);
  // The running sum by its definition: every record up to the current one evaluated afresh.
  Value SumByDefinition(std::string_view expresion, const Value& variables);
  // A total per group by its definition: the detail records walked from the first, each evaluated afresh.
  Value GroupByDefinition(GroupFunction function, std::string_view expression, std::string_view key,
                          const Value& variables);
  // Hands a call to the function library: the not-implemented error value without a library, and a library
  // text "[Funcion ...]" (any letter case) recorded as the last error. The walk and plans both call it.
  Value CallLibrary(std::string_view name, std::span<const Value> args);

  // True when `levels` more nesting levels would stay within the bound.
  [[nodiscard]] bool HasDepthFor(int levels) const { return depth_ + levels <= kMaxNestingDepth; }

  // Counts nested evaluations so that no formula can exhaust the stack.
  class DepthGuard {
   public:
    // `levels` counts several nested levels at once (a part's plan stands one level below the part).
    explicit DepthGuard(TEvaluadorFormulas& engine, int levels = 1) : engine_(engine), levels_(levels) {
      engine_.depth_ += levels_;
    }
    ~DepthGuard() { engine_.depth_ -= levels_; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
    [[nodiscard]] bool Exceeded() const {
      if (engine_.HasDepthFor(0)) return false;
      ++engine_.depthLimitHits_;
      engine_.depthCutOff_ = true;
      return true;
    }

   private:
    TEvaluadorFormulas& engine_;
    int levels_;
  };

  // Marks the evaluation that is not nested in another. A formula cut off anywhere by the nesting bound
  // answers, as a whole, the invalid-expression error value: the value the cut-off level answered in its
  // place could otherwise pass for a normal result (an error text read as a true condition).
  class OutermostScope {
   public:
    explicit OutermostScope(TEvaluadorFormulas& engine) : engine_(engine), outermost_(engine.depth_ == 0) {
      if (outermost_) {
        engine_.depthCutOff_ = false;
        // A cancellation asked for before this evaluation began was meant for an earlier one.
        engine_.cancelRequested_.store(false, std::memory_order_relaxed);
        engine_.workTicks_ = kWorkTick;
        engine_.workDone_ = 0;
      }
    }
    // The next evaluation may go to its end again.
    ~OutermostScope() {
      if (outermost_ && engine_.stop_ != WorkStop::None) engine_.ResumeWork();
    }
    OutermostScope(const OutermostScope&) = delete;
    OutermostScope& operator=(const OutermostScope&) = delete;
    // True when the whole evaluation answers CutOffText instead of its result.
    [[nodiscard]] bool CutOff() const { return outermost_ && std::exchange(engine_.depthCutOff_, false); }
    // The error text a cut-off evaluation of `text` answers: stopped by the work limit, cancelled, or cut off by
    // the nesting bound.
    [[nodiscard]] std::string CutOffText(std::string_view text) const {
      switch (engine_.stop_) {
        case WorkStop::Limit: return rules::WorkLimitText(text);
        case WorkStop::Cancelled: return rules::CancelledText(text);
        case WorkStop::None: break;
      }
      return rules::InvalidExpressionText(text);
    }

   private:
    TEvaluadorFormulas& engine_;
    bool outermost_;
  };

  // Formula variables met while evaluating for another record (a detail record of Sum, the previous or next
  // record) belong to that record: for the span of that evaluation they are resolved into a cache of their own,
  // and the current record's cache is left exactly as it was.
  class AnotherRecordScope {
   public:
    explicit AnotherRecordScope(TEvaluadorFormulas& engine) : engine_(engine) {
      HashPtr cache;
      if (engine.spareVariableCaches_.empty()) {
        cache = Hash::Make();
      } else {
        cache = std::move(engine.spareVariableCaches_.back());
        engine.spareVariableCaches_.pop_back();
        cache->Clear();
      }
      current_ = std::exchange(engine.hResolvedVariableCache, std::move(cache));
    }
    // The other record's cache is kept for the next such evaluation, so that one per record costs no allocation.
    ~AnotherRecordScope() {
      engine_.spareVariableCaches_.push_back(std::exchange(engine_.hResolvedVariableCache, std::move(current_)));
    }
    AnotherRecordScope(const AnotherRecordScope&) = delete;
    AnotherRecordScope& operator=(const AnotherRecordScope&) = delete;

   private:
    TEvaluadorFormulas& engine_;
    HashPtr current_;
  };

  // The compiled form of a text without plan, made when first asked for and kept in its plan entry.
  const CompiledPlan& CachedCompiledForm(FormulaCaches::PlanSlot& slot, std::string_view strippedText,
                                         FormulaCaches::RunScope& run);
  // A stripped, non-empty formula text through its plan or its compiled form.
  Value RunFormulaText(std::string_view text, const Value& variables);
  Value RunTextPlan(std::string_view text, const CompiledPlan& plan, const Value& variables);
  void RememberForm(std::string_view text, std::shared_ptr<const CompiledPlan> form, bool planned);

  // The text a cache key or a classification node should point into: a formula text the caches already hold
  // when `text` lies inside one (a part of a formula being walked or planned), otherwise a new copy of `text`.
  // Answers the holder and the view of `text` inside it.
  std::pair<std::shared_ptr<const std::string>, std::string_view> HoldText(std::string_view text) {
    return formulaCaches_.texts().Hold(text);
  }
  // Empties both caches and the formula texts they hold.
  void ForgetTexts() {
    formulaCaches_.Clear();
    recentForms_.Clear();
  }

  // The variables argument as a hash: a non-hash counts as an empty hash.
  [[nodiscard]] const Value& VariablesOrEmpty(const Value& variables) const {
    return variables.IsHash() ? variables : emptyVariables_;
  }
  [[nodiscard]] Value StateValue(std::string_view key, const Value& fallback) const;
  // A number of the execution state truncated toward zero, whatever its size; `fallback` for a non-number.
  [[nodiscard]] double StateWholeNumber(std::string_view key, double fallback) const;
  // Forgets every running sum: what they were computed with (library, constants) is being replaced.
  void ForgetRunningSums();
  // Refills the engine's own state hash with the defaults and `given`; false when that hash is shared.
  bool RefillState(const Hash* given);

  // ---- Work: every outermost evaluation may do at most workLimit_ units: each run of a compiled form counts
  // its nodes (compiled forms have no loops, so that is the most a run evaluates), each library call 64 bytes
  // of text taken or made a unit. The units are counted down in workTicks_, and added up with the limit, the
  // cancellation and the interrupt checked every kWorkTick units. Once stopped, every run of a form and every
  // library call is cut off at once, so the evaluation unwinds within microseconds.
  static constexpr std::int64_t kWorkTick = 4096;
  enum class WorkStop : std::uint8_t { None, Limit, Cancelled };
  // False when the evaluation must stop, now or before: the caller cuts itself off (StoppedValue).
  [[nodiscard]] bool ChargeWork(std::uint32_t units) {
    workTicks_ -= units;
    return workTicks_ > 0 || CheckWork();
  }
  bool CheckWork();
  // A run or a call cut off because the evaluation stopped: it counts as cut off by the nesting bound, which
  // the outermost evaluation answers with the stop's own text.
  Value StoppedValue(std::string_view text);
  void StopEvaluation(WorkStop why);
  void ResumeWork();
  // A library call's share: the bytes of its arguments and its result.
  void ChargeLibraryWork(std::span<const Value> args, const Value& result);
  std::int64_t workTicks_ = kWorkTick;
  std::uint64_t workDone_ = 0;  // units of the outermost evaluation counted so far, as of the last check
  std::uint64_t workLimit_ = kDefaultWorkLimit;
  std::atomic<bool> cancelRequested_{false};
  std::function<bool()> interruptCheck_;
  WorkStop stop_ = WorkStop::None;

  int depth_ = 0;
  bool depthCutOff_ = false;  // the nesting bound cut off a level of the outermost evaluation (OutermostScope)
  std::uint64_t stateKeysChecked_ = 0;  // identity of the state hash whose nine default keys were checked
  // Counters of what an evaluation did besides reading its variables (see RunningSums).
  std::uint64_t contextReads_ = 0;    // engine-internal functions, formula variables
  std::uint64_t errorsMade_ = 0;      // error values recorded as the last error
  std::uint64_t depthLimitHits_ = 0;  // evaluations cut off by the nesting bound
  std::unique_ptr<RunningSums> runningSums_;
  std::vector<HashPtr> spareVariableCaches_;  // see AnotherRecordScope
  bool plansEnabled_ = true;
  // Classifications, plans, the position index of long texts and the formula texts they point into, within
  // one byte budget (FormulaCaches.h).
  FormulaCaches formulaCaches_;
  Value emptyVariables_;
  NamePlaces accumulatorNames_;  // where simple accumulators' operands were found last
  RecentForms recentForms_;      // the forms of the texts evaluated lately, by the texts' addresses
};

}  // namespace corvane

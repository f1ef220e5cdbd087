// corvane/corvane.hpp: the engine as a library, for C++ programs that embed it.
//
//   #include <corvane/corvane.hpp>
//
//   corvane::Engine engine;                                    // ready: the function library is attached
//   corvane::Record row({"QTY", "PRICE"});                     // one layout, refilled per row
//   corvane::Formula total = engine.compile("QTY * PRICE");    // analysed once
//   engine.define("Vat", 1, [](std::span<const corvane::Value> a) {  // a[0] read as the engine shows it
//     return corvane::Value::Number(corvane::NumberOf(a[0]) * 0.21, 2);
//   });
//   corvane::Formula vat = engine.compile("Vat(QTY * PRICE)");
//   double sum = 0;
//   for (const auto& [qty, price] : rows) {
//     row.set(0, qty).set(1, corvane::Value::Number(price, 2));  // by position: no name lookups
//     corvane::Result r = total.evaluate(row);
//     if (!r.ok()) std::cerr << r.error() << "\n";               // this evaluation's error only
//     std::cout << r.text() << " " << vat.evaluate(row).text() << "\n";
//     sum += r.number();                                         // the number as text() shows it
//   }
//   corvane::Symbol qr = engine.barcode("https://example.com", "QR");   // typed modules, quiet zones
//
// Thread safety: one engine per thread. An Engine, its Formulas and its Records must be used from one thread
// at a time; engines on different threads share nothing that races: each carries its own caches, clock, file
// policy, runtime-error policy and host functions. The only process-wide settings are the ones a host sets on
// purpose for the whole process (SetRuntimeErrorHandler, ScopedClockOverride), and they are safe to change
// while other threads evaluate; engines with their own clock and policy never read them.
//
// The specified classes (TEvaluadorFormulas, TFuncFormulas, TBarcodeUtil) stay available beside this header,
// with their own behaviour; Engine::specified() hands out the one an Engine wraps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/version.hpp"
#include "evaluador/Lint.h"
#include "platform/Clock.h"
#include "platform/FilePolicy.h"
#include "platform/RuntimeErrorPolicy.h"
#include "value/Value.h"

namespace corvane {

class TEvaluadorFormulas;
struct CompiledPlan;

// The number a value stands for, read as formulas read numbers: a number at its own decimal count, which is
// the value the engine prints and computes with (53.865000000000002 held with 2 decimals gives 53.87, as its
// text form shows "53.87"); a text "12.50" gives 12.5, nil 0. Host functions read their arguments with it.
// A number too large for its text form (10^20 and beyond, infinities, NaN: shown as asterisks) answers its
// stored double, never a silent 0.
[[nodiscard]] double NumberOf(const Value& value);
// The same without rounding numbers: the double a number holds as stored, which may differ from the value the
// engine shows in its last places, and whose sums drift from the printed ones. Other kinds as NumberOf.
[[nodiscard]] double RawNumberOf(const Value& value);

// The outcome of one evaluation: the value, its kind, and the error of this evaluation alone.
class Result {
 public:
  Result() = default;
  Result(Value value, std::string error) : value_(std::move(value)), error_(std::move(error)) {}

  [[nodiscard]] const Value& value() const { return value_; }
  [[nodiscard]] Kind kind() const { return value_.kind(); }
  // A number result at its own decimal count: the value text() shows and formulas compute with, so a host's
  // sum of number() matches the sum of the printed lines (NumberOf(value()); std::bad_variant_access for
  // another kind, as Value::Number).
  [[nodiscard]] double number() const;
  // The decimal count a number result carries (text() writes a whole number without decimals whatever it is).
  [[nodiscard]] int decimals() const { return value_.Decimals(); }
  // The double a number result holds as stored, unrounded (53.865000000000002 where text() shows "53.87").
  [[nodiscard]] double raw_number() const { return value_.Number(); }
  // True when this evaluation recorded no error value (an error met and recovered from inside the formula,
  // such as a failed function under IsNull, counts as an error, as the engine's last error does).
  [[nodiscard]] bool ok() const { return error_.empty(); }
  // The error value recorded by this evaluation ("[...]"), or "" when none was.
  [[nodiscard]] const std::string& error() const { return error_; }
  // The text form (numbers with their decimals, dates as MM/DD/YY, .T. as "1") and the display text.
  [[nodiscard]] std::string text() const;
  [[nodiscard]] std::string display() const;

 private:
  Value value_;
  std::string error_;
};

// The variables of one record: a fixed layout of names, built once, whose values are replaced by position for
// every row, so that a record loop looks no name up by its text.
class Record {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  Record(std::initializer_list<std::string_view> fields);
  explicit Record(const std::vector<std::string>& fields);

  [[nodiscard]] std::size_t size() const;
  // The position of a field, for use before the loop; npos when the layout has no such name.
  [[nodiscard]] std::size_t index(std::string_view name) const;
  // Replaces the value at a position (std::out_of_range beyond the layout).
  Record& set(std::size_t field, Value value);
  [[nodiscard]] const Value& get(std::size_t field) const;
  // Every value back to nil.
  Record& clear();
  // The variable hash handed to the engine (for the specified class's own operations).
  [[nodiscard]] const Value& variables() const { return variables_; }

 private:
  Value variables_;
};

struct EngineState;

// A formula text analysed once by one engine. It holds the engine's plan when one exists and otherwise
// evaluates through the engine's own compiled form; it never answers nil for want of a plan. It keeps its
// engine alive; like the engine, it is used from one thread at a time.
class Formula {
 public:
  [[nodiscard]] Result evaluate(const Record& record) const { return evaluate(record.variables()); }
  [[nodiscard]] Result evaluate(const Value& variables = Value()) const;
  [[nodiscard]] const std::string& text() const { return text_; }
  // True when the engine made a plan of the formula (conditions, concatenations, calls; not arithmetic).
  [[nodiscard]] bool planned() const { return !plan_.IsNil(); }
  // The likely mistakes of the formula, read without evaluating it: the diagnostics `corvane explain` and the
  // workbench list (a single "=", a sign after "*", an unknown function with what was meant, a date plus a
  // number, ...), each with its code, line and column, the token at fault, an English message and the error
  // value the engine answers there. With a sample of variables, names it lacks and its dates count too.
  [[nodiscard]] std::vector<Diagnostic> check() const;
  [[nodiscard]] std::vector<Diagnostic> check(const Record& sample) const { return check(sample.variables()); }
  [[nodiscard]] std::vector<Diagnostic> check(const Value& sample) const;

 private:
  friend class Engine;
  Formula(std::shared_ptr<EngineState> engine, std::string text, Value plan, std::shared_ptr<const CompiledPlan> form)
      : engine_(std::move(engine)), text_(std::move(text)), plan_(std::move(plan)), form_(std::move(form)) {}
  std::shared_ptr<EngineState> engine_;
  std::string text_;
  Value plan_;
  // What evaluation runs, held so that no evaluation looks the text up again; nullptr for an empty formula.
  std::shared_ptr<const CompiledPlan> form_;
};

// A barcode symbol, typed: the modules (one row for linear symbols, the matrix rows for QR Code and Data
// Matrix), the quiet zones in modules and the human-readable text. Built from the engine's barcode builder;
// the description hash it came from stays available.
struct Symbol {
  std::string type;  // the builder's canonical type ("EAN13", "CODE128", "QR", "PDF417", ...); "" for a refusal
  std::string text;  // the human-readable text (EAN with its check digit)
  bool showText = false;
  std::string error;                       // the builder's refusal, "" when the symbol was built
  std::vector<std::vector<bool>> modules;  // rows of dark (true) and light modules
  int quietLeft = 0, quietRight = 0, quietTop = 0, quietBottom = 0;  // modules
  int bearer = 0;     // bearer bars above and below a linear symbol's bars (ITF, ITF-14): thickness in modules
  Value description;  // the builder's description hash

  [[nodiscard]] bool ok() const { return error.empty(); }
  [[nodiscard]] bool linear() const { return modules.size() == 1; }
  [[nodiscard]] std::size_t width() const { return modules.empty() ? 0 : modules.front().size(); }
  [[nodiscard]] std::size_t height() const { return modules.size(); }
  // An SVG document of the symbol, `scale` user units per module (at least 1): quiet zones and bearer bars
  // kept, the human-readable text under a linear symbol that asks for it; as the `corvane` tool draws it.
  // "" for a refusal.
  [[nodiscard]] std::string svg(int scale = 1) const;
  // The symbol of a description hash as Barcode() answers it.
  [[nodiscard]] static Symbol FromDescription(const Value& description);
};

// A host function: receives exactly its arity of values (nil for missing arguments) and answers a value; a
// text "[Funcion <Name> no valida]" is an error value, as the library's own functions answer.
using HostFunction = std::function<Value(std::span<const Value>)>;

class Engine {
 public:
  // An engine with its function library attached, the process's clock and file reach, and runtime errors
  // answered as error values (RuntimeErrorPolicy::Action::ErrorValue).
  Engine();
  ~Engine();
  Engine(Engine&&) noexcept;
  Engine& operator=(Engine&&) noexcept;
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Evaluates a text once (cached analysis, as the engine caches every text it meets).
  [[nodiscard]] Result evaluate(std::string_view formula, const Record& record);
  [[nodiscard]] Result evaluate(std::string_view formula, const Value& variables = Value());
  [[nodiscard]] Formula compile(std::string_view formula);

  // Options and execution state of the report run (the keys of the specified class: "cProjectPath",
  // "nPaginaActual", ...). The engine keeps its own hashes; each call changes one key.
  Engine& set_option(std::string_view key, Value value);
  Engine& set_state(std::string_view key, Value value);
  [[nodiscard]] Value state(std::string_view key) const;

  // This engine's clock (Date(), Now(), Hour()); an empty source gives back the process's clock.
  Engine& set_clock(ClockSource clock);
  // This engine's file reach; FilePolicy::Beneath(folder) for templates the host did not write.
  Engine& set_files(FilePolicy policy);
  Engine& set_files_root(const std::string& folder) { return set_files(FilePolicy::Beneath(folder)); }
  // What a runtime error (an ordering of values without order) does in this engine.
  Engine& on_runtime_error(RuntimeErrorPolicy policy);
  // The work one evaluation may do, in units (a formula's node evaluated, 64 bytes of text a library function
  // took or made); past it the result is the error value "[Limite de trabajo excedido: <formula>]". 0 for no
  // limit; the default, TEvaluadorFormulas::kDefaultWorkLimit, is a few seconds of work.
  Engine& set_work_limit(std::uint64_t units);
  // Safe from any thread: the evaluation running now (through this engine or one of its formulas) stops within
  // microseconds and answers "[Evaluacion cancelada: <formula>]"; with none running, nothing happens.
  void cancel() noexcept;

  // Adds a function that formulas call by `name`, dispatched like a library function. Throws
  // std::invalid_argument for a name that is not an identifier or that the engine or its library answers
  // already (Left, Sum, IF, Page, ... and their aliases such as Mid or Date$).
  Engine& define(std::string_view name, std::size_t arity, HostFunction function);

  // The symbol Barcode(content, type) would describe.
  [[nodiscard]] Symbol barcode(std::string_view content, std::string_view type);
  // The symbol Barcode(content, type, options) would describe: options such as "columns=6 level=4" for the
  // types that take them (PDF417FULL); the other types ignore them.
  [[nodiscard]] Symbol barcode(std::string_view content, std::string_view type, std::string_view options);

  // The specified engine this one wraps, for operations this header does not cover.
  [[nodiscard]] TEvaluadorFormulas& specified();

 private:
  std::shared_ptr<EngineState> state_;
};

// The library's version, the same as CORVANE_VERSION_STRING of corvane/version.hpp.
[[nodiscard]] std::string_view version();

}  // namespace corvane

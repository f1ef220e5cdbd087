// TFuncFormulas: the function library of the formula language.
//
// The engine hands every call that it does not answer itself to Ejecutar with the normalised (upper-case)
// name and the argument values, evaluated left to right. Ejecutar picks the function by exact name, supplies
// the fixed defaults of missing arguments and returns the function's result unchanged:
//
//   auto library = TFuncFormulas::New();
//   library->Ejecutar("LEFT", Value::NewArray({"Vesmora", 3}));   // "Ves"
//   library->Left("Vesmora", 3);                                  // the same, called directly
//
// Functions never throw on bad input: a rejected call answers "[Funcion <Name> no valida]", an unknown name
// "[Funcion no implementada: <name>]"; the engine turns both into error values.
//
// The implementation is split by family:
//   FunctionDispatch.cpp     life cycle, the catalogue, Ejecutar and its argument defaults
//   TextFunctions.cpp        trimming, case, length, extraction, search, replacement, Chr, Empty, IsNull
//   NumberFunctions.cpp      Abs, Int, Round, Exp10, Val, Max, RGB, Str
//   TransformMasks.cpp       Transform and its mask plans
//   DateReading.cpp          reading a value as a date: date values and the library's date texts
//   DateFunctions.cpp        SToD, CToD, DToC, DToS, DateYMD, AddDays, ... Hour, on those readings
//   FileFunctions.cpp        LoadFile, cv_MemoRead and the path resolution
//   BarcodeFunction.cpp      Barcode, the glue to the barcode builder
#pragma once

#include <array>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/HostSettings.h"
#include "value/Value.h"

namespace corvane {

// The analysis of one Transform mask, built once per distinct trimmed mask text.
struct TransformMaskPlan {
  std::string cMask;       // the numeric template
  int nDecimals = 0;       // digits after the template's decimal mark
  std::string cDecimal;    // decimal separator to produce
  std::string cThousands;  // thousands separator to produce, or "" for no grouping
  bool lDateMask = false;  // "99/99/99" or "99/99/9999"
};

class TFuncFormulas : public Object {
 public:
  TFuncFormulas();
  [[nodiscard]] std::string_view ClassName() const override { return "TFUNCFORMULAS"; }

  // ---- Data members -------------------------------------------------------------------------------------------
  HashPtr hFunciones;  // upper-case key -> display name, the 42 names
  // Keyed by the trimmed mask, found by a view of it: no text is made to look a mask up.
  std::unordered_map<std::string, TransformMaskPlan, TextHash, std::equal_to<>> hTransformPlanCache;
  bool lCreated = false;

  // ---- Host settings ------------------------------------------------------------------------------------------
  // The clock of Date(), Now() and Hour() and the file policy of LoadFile and cv_MemoRead, for this library (and
  // so for the engine that holds it) alone. The defaults are the process's clock and reach.
  HostSettings host;

  // Functions the host adds. Each receives exactly `arity` values (nil for a missing one; extra arguments are
  // ignored, as for the library's own functions) and dispatches through Ejecutar with one table lookup, as a
  // library function does. The 42 names above cannot be replaced: defining one of them throws
  // std::invalid_argument, as does a name that is not an identifier. Defining a host name again replaces it.
  // A callable that throws (other than a RuntimeError) answers "[Funcion <Name> no valida]". The display
  // name is added to hFunciones after the 42, so tools that describe functions list it.
  using HostFunction = std::function<Value(std::span<const Value>)>;
  void DefineHostFunction(std::string_view name, std::size_t arity, HostFunction function);
  [[nodiscard]] bool IsHostFunction(std::string_view key) const;
  // True for the 42 keys of the library itself.
  [[nodiscard]] static bool IsLibraryFunction(std::string_view key);

  // The library's own functions, one row each: the upper-case key formulas reach, the name messages show, how
  // many arguments the function takes (fewer are filled with its defaults, later ones ignored; kAnyCount for
  // any number) and what they are, what it answers with an example, and the call that supplies the defaults.
  static constexpr std::size_t kAnyCount = static_cast<std::size_t>(-1);
  struct LibraryFunction {
    std::string_view key;
    std::string_view display;
    std::size_t fewest;
    std::size_t most;
    std::string_view arguments;    // "text, count"
    std::string_view description;  // one line, what it answers
    std::string_view example;      // a call that evaluates without error
    Value (*call)(TFuncFormulas&, std::span<const Value>);
  };
  [[nodiscard]] static std::span<const LibraryFunction> Catalogue();

  // How many calls so far read the clock or a file: their answers depend on more than their arguments.
  [[nodiscard]] std::uint64_t OutsideReads() const { return outsideReads_; }

  // ---- Life cycle ---------------------------------------------------------------------------------------------
  [[nodiscard]] static std::shared_ptr<TFuncFormulas> New();
  TFuncFormulas& Init();
  TFuncFormulas& Create();
  Value End();

  // ---- Dispatch -----------------------------------------------------------------------------------------------
  Value Ejecutar(const Value& name, const Value& args);
  // The same for callers that hold the arguments in a contiguous block (compiled plans): no array is built.
  Value Ejecutar(std::string_view name, std::span<const Value> args);

  // ---- Text ---------------------------------------------------------------------------------------------------
  Value AllTrim(const Value& x);
  Value LTrim(const Value& x);
  Value RTrim(const Value& x);
  Value Upper(const Value& x);
  Value Lower(const Value& x);
  Value Len(const Value& x);
  Value Left(const Value& x, const Value& n);
  Value Right(const Value& x, const Value& n);
  Value SubStr(const Value& x, const Value& start, const Value& count);
  Value At(const Value& search, const Value& target);
  Value RAt(const Value& search, const Value& target);
  Value StrPos(const Value& text, const Value& search, const Value& occurrence);
  Value Contains(const Value& text, const Value& search);
  Value StrTran(const Value& text, const Value& search, const Value& replace, const Value& start, const Value& count);
  Value Chr(const Value& n);
  Value Empty(const Value& x);
  Value IsNull(const Value& x);
  Value NULL_();  // the formula function NULL (a C++ macro owns the bare name)

  // ---- Numbers and formatting -------------------------------------------------------------------------------
  Value Abs(const Value& x);
  Value Int(const Value& x);
  Value Round(const Value& x, const Value& decimals);
  Value Exp10(const Value& x);
  Value Val(const Value& x);
  Value Max(std::span<const Value> values);
  Value MaxArray(const Value& values);
  Value RGB(const Value& r, const Value& g, const Value& b);
  Value Str(const Value& x, const Value& width, const Value& decimals);
  Value Transform(const Value& x, const Value& mask);

  // ---- Dates and times ----------------------------------------------------------------------------------------
  Value SToD(const Value& x);
  Value CToD(const Value& x);
  Value DToC(const Value& x);
  Value DToS(const Value& x);
  Value DateYMD(const Value& year, const Value& month, const Value& day);
  Value AddDays(const Value& date, const Value& days);
  Value DateDifference(const Value& left, const Value& right);  // whole days, or nil
  Value Date();
  Value Now();
  Value Year(const Value& x);
  Value Month(const Value& x);
  Value Dow(const Value& x);
  Value Hour(const Value& x);

  // ---- Files and barcodes -------------------------------------------------------------------------------------
  Value LoadFile(const Value& path, const Value& fallback);
  Value cv_MemoRead(const Value& path);
  Value Barcode(const Value& content, const Value& type);
  // With the options beyond the type name (a third argument; nil when missing).
  Value Barcode(const Value& content, const Value& type, const Value& options);

  // ---- Shared coercions ---------------------------------------------------------------------------------------
  [[nodiscard]] static std::string ValorAString(const Value& value) { return corvane::ValorAString(value); }
  [[nodiscard]] static bool EsNumerico(const Value& value) { return corvane::EsNumerico(value); }
  [[nodiscard]] static Value ArgAt(const Value& args, std::size_t position, const Value& fallback) {
    return corvane::ArgAt(args, position, fallback);
  }

 private:
  struct HostEntry {
    std::string display;
    std::size_t arity = 0;
    HostFunction function;
  };
  struct DispatchEntry;
  // Function names are short keys looked up on every call: the engine's own text hash serves them.
  using DispatchMap = std::unordered_map<std::string_view, DispatchEntry, TextHash>;
  Value CallHost(const HostEntry& entry, std::span<const Value> args);

  // The functions of the names Ejecutar was last called with. A compiled formula calls with the same few name
  // texts, record after record, so a name is found by the address of its text and a hit compares the bytes
  // with the function's key. A copy of the library starts with none, and defining a host function forgets all.
  class RecentCalls {
   public:
    struct Call {
      const char* at = nullptr;
      std::string_view key;  // the table's key, equal to the name called with
      Value (*library)(TFuncFormulas&, std::span<const Value>) = nullptr;
      const HostEntry* host = nullptr;
    };
    RecentCalls() = default;
    RecentCalls(const RecentCalls&) {}
    RecentCalls& operator=(const RecentCalls&) {
      Forget();
      return *this;
    }
    [[nodiscard]] const Call* Find(std::string_view name) const {
      const Call& call = calls_[IndexOf(name.data())];
      // An empty place (its address null) never matches, not even a name without an address.
      return call.at != nullptr && call.at == name.data() && SameText(call.key, name) ? &call : nullptr;
    }
    const Call& Remember(const Call& call) { return calls_[IndexOf(call.at)] = call; }
    void Forget() { calls_ = {}; }

   private:
    [[nodiscard]] static std::size_t IndexOf(const char* at) {
      return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(at) * 0x9E3779B97F4A7C15ULL) >> 60);
    }
    std::array<Call, 16> calls_{};
  };
  [[nodiscard]] Value Dispatch(std::string_view name, std::span<const Value> args);
  // A library function, or a host function of this library.
  [[nodiscard]] Value Run(const RecentCalls::Call& call, std::span<const Value> args);

  RecentCalls recentCalls_;
  std::uint64_t outsideReads_ = 0;
  std::unordered_map<std::string, HostEntry> hostFunctions_;  // upper-case key -> function (nodes never move)
  // Once a host function exists: the library's table and the host's in one map, so one lookup serves both.
  std::shared_ptr<const DispatchMap> mergedTable_;
};

}  // namespace corvane

// Life cycle of the function library, its catalogue of names and Ejecutar, which dispatches a call by its
// upper-case name and supplies the fixed defaults of missing arguments.
#include <array>
#include <cctype>
#include <stdexcept>
#include <string>
#include <vector>
#include <unordered_map>
#include <utility>

#include "funciones/TFuncFormulas.h"
#include "platform/RuntimeError.h"

namespace corvane {
namespace {

using Args = std::span<const Value>;
using Dispatcher = Value (*)(TFuncFormulas&, Args);
}  // namespace

// A row of the dispatch table: a library function, or a host function of this library.
struct TFuncFormulas::DispatchEntry {
  Dispatcher library = nullptr;
  const TFuncFormulas::HostEntry* host = nullptr;
};

namespace {

const Value& NilValue() {
  static const Value nil;
  return nil;
}
const Value& EmptyText() {
  static const Value empty{""};
  return empty;
}
const Value& One() {
  static const Value one{1};
  return one;
}
const Value& Zero() {
  static const Value zero{0};
  return zero;
}

// Position `p` (from 1), or nil when the call has fewer arguments. A present nil stays nil.
const Value& A(Args args, std::size_t p) { return p <= args.size() ? args[p - 1] : NilValue(); }
// Position `p`, or `fallback` when the call has fewer arguments.
const Value& AOr(Args args, std::size_t p, const Value& fallback) {
  return p <= args.size() ? args[p - 1] : fallback;
}
// Position `p`, or `fallback` when it is missing or a present nil.
const Value& AOrWhenNil(Args args, std::size_t p, const Value& fallback) {
  return p <= args.size() && !args[p - 1].IsNil() ? args[p - 1] : fallback;
}

using Lib = TFuncFormulas;

// The catalogue, one row per function with its argument defaults. Arguments beyond `most` are ignored.
constexpr std::size_t kAny = TFuncFormulas::kAnyCount;
constexpr std::array<TFuncFormulas::LibraryFunction, 42> kLibrary{{
    {"ABS", "Abs", 1, 1, "number",
     [](Lib& f, Args a) { return f.Abs(A(a, 1)); }},
    {"ADDDAYS", "AddDays", 2, 2, "date, days",
     [](Lib& f, Args a) { return f.AddDays(A(a, 1), A(a, 2)); }},
    {"ALLTRIM", "AllTrim", 1, 1, "text",
     [](Lib& f, Args a) { return f.AllTrim(AOr(a, 1, EmptyText())); }},
    {"AT", "At", 2, 2, "text sought, text searched",
     [](Lib& f, Args a) { return f.At(AOr(a, 1, EmptyText()), A(a, 2)); }},
    {"BARCODE", "Barcode", 2, 3, "content, type, options",
     [](Lib& f, Args a) { return f.Barcode(A(a, 1), A(a, 2), A(a, 3)); }},
    {"CHR", "Chr", 1, 1, "character code",
     [](Lib& f, Args a) { return f.Chr(A(a, 1)); }},
    {"CONTAINS", "Contains", 2, 2, "text, text sought",
     [](Lib& f, Args a) { return f.Contains(AOr(a, 1, EmptyText()), A(a, 2)); }},
    {"CTOD", "CToD", 1, 1, "date text",
     [](Lib& f, Args a) { return f.CToD(AOr(a, 1, EmptyText())); }},
    {"DATE", "Date", 0, 0, "",
     [](Lib& f, Args) { return f.Date(); }},
    {"DATEYMD", "DateYMD", 3, 3, "year, month, day",
     [](Lib& f, Args a) { return f.DateYMD(A(a, 1), A(a, 2), A(a, 3)); }},
    {"DOW", "Dow", 1, 1, "date",
     [](Lib& f, Args a) { return f.Dow(A(a, 1)); }},
    {"DTOC", "DToC", 1, 1, "date",
     [](Lib& f, Args a) { return f.DToC(A(a, 1)); }},
    {"DTOS", "DToS", 1, 1, "date",
     [](Lib& f, Args a) { return f.DToS(A(a, 1)); }},
    {"EMPTY", "Empty", 1, 1, "value",
     [](Lib& f, Args a) { return f.Empty(A(a, 1)); }},
    {"EXP10", "Exp10", 1, 1, "exponent",
     [](Lib& f, Args a) { return f.Exp10(A(a, 1)); }},
    {"CV_MEMOREAD", "cv_MemoRead", 1, 1, "file name",
     [](Lib& f, Args a) { return f.cv_MemoRead(AOr(a, 1, EmptyText())); }},
    {"HOUR", "Hour", 0, 1, "time (the current hour when left out)",
     [](Lib& f, Args a) { return f.Hour(A(a, 1)); }},
    {"INT", "Int", 1, 1, "number",
     [](Lib& f, Args a) { return f.Int(A(a, 1)); }},
    {"ISNULL", "IsNull", 1, 1, "value",
     [](Lib& f, Args a) { return f.IsNull(A(a, 1)); }},
    {"LEFT", "Left", 2, 2, "text, count",
     [](Lib& f, Args a) { return f.Left(AOr(a, 1, EmptyText()), A(a, 2)); }},
    {"LEN", "Len", 1, 1, "text",
     [](Lib& f, Args a) { return f.Len(AOr(a, 1, EmptyText())); }},
    {"LOADFILE", "LoadFile", 1, 2, "file name, text when missing",
     [](Lib& f, Args a) { return f.LoadFile(AOr(a, 1, EmptyText()), AOrWhenNil(a, 2, EmptyText())); }},
    {"LOWER", "Lower", 1, 1, "text",
     [](Lib& f, Args a) { return f.Lower(AOr(a, 1, EmptyText())); }},
    {"LTRIM", "LTrim", 1, 1, "text",
     [](Lib& f, Args a) { return f.LTrim(AOr(a, 1, EmptyText())); }},
    {"MAX", "Max", 1, kAny, "values",
     [](Lib& f, Args a) { return f.Max(a); }},
    {"MONTH", "Month", 1, 1, "date",
     [](Lib& f, Args a) { return f.Month(A(a, 1)); }},
    {"NOW", "Now", 0, 0, "",
     [](Lib& f, Args) { return f.Now(); }},
    {"NULL", "NULL", 0, 0, "",
     [](Lib& f, Args) { return f.NULL_(); }},
    {"RAT", "RAt", 2, 2, "text sought, text searched",
     [](Lib& f, Args a) { return f.RAt(AOr(a, 1, EmptyText()), A(a, 2)); }},
    {"STRPOS", "StrPos", 2, 3, "text, text sought, start",
     [](Lib& f, Args a) { return f.StrPos(AOr(a, 1, EmptyText()), A(a, 2), AOrWhenNil(a, 3, One())); }},
    {"RIGHT", "Right", 2, 2, "text, count",
     [](Lib& f, Args a) { return f.Right(AOr(a, 1, EmptyText()), A(a, 2)); }},
    {"RGB", "RGB", 3, 3, "red, green, blue",
     [](Lib& f, Args a) { return f.RGB(A(a, 1), A(a, 2), A(a, 3)); }},
    {"ROUND", "Round", 1, 2, "number, decimals",
     [](Lib& f, Args a) { return f.Round(A(a, 1), AOrWhenNil(a, 2, Zero())); }},
    {"RTRIM", "RTrim", 1, 1, "text",
     [](Lib& f, Args a) { return f.RTrim(AOr(a, 1, EmptyText())); }},
    {"STOD", "SToD", 1, 1, "YYYYMMDD text",
     [](Lib& f, Args a) { return f.SToD(AOr(a, 1, EmptyText())); }},
    {"STR", "Str", 1, 3, "number, width, decimals",
     [](Lib& f, Args a) { return f.Str(A(a, 1), A(a, 2), A(a, 3)); }},
    {"STRTRAN", "StrTran", 2, 5, "text, text sought, replacement, first occurrence, count",
     [](Lib& f, Args a) { return f.StrTran(AOr(a, 1, EmptyText()), A(a, 2), AOrWhenNil(a, 3, EmptyText()), AOrWhenNil(a, 4, One()), A(a, 5)); }},
    {"SUBSTR", "SubStr", 2, 3, "text, start, length",
     [](Lib& f, Args a) { return f.SubStr(AOr(a, 1, EmptyText()), A(a, 2), A(a, 3)); }},
    {"TRANSFORM", "Transform", 2, 2, "value, mask",
     [](Lib& f, Args a) { return f.Transform(A(a, 1), A(a, 2)); }},
    {"UPPER", "Upper", 1, 1, "text",
     [](Lib& f, Args a) { return f.Upper(AOr(a, 1, EmptyText())); }},
    {"VAL", "Val", 1, 1, "text",
     [](Lib& f, Args a) { return f.Val(AOr(a, 1, EmptyText())); }},
    {"YEAR", "Year", 1, 1, "date",
     [](Lib& f, Args a) { return f.Year(A(a, 1)); }},
}};

// The catalogue by key.
// Function names are short keys looked up on every call: the engine's own text hash serves them.
using DispatchByKey = std::unordered_map<std::string_view, Dispatcher, TextHash>;

const DispatchByKey& DispatchTable() {
  static const DispatchByKey table = [] {
    DispatchByKey byKey;
    for (const TFuncFormulas::LibraryFunction& function : kLibrary) byKey.emplace(function.key, function.call);
    return byKey;
  }();
  return table;
}

// The row of a name as received that is no key itself: the name trimmed as AllTrim trims and upper-cased (a to
// z only). Callers normally pass the key, so this is built only when the exact lookup missed.
template <class Table>
auto FindLoosely(const Table& table, std::string_view name) -> decltype(&table.begin()->second) {
  const std::string key = UpperAscii(TrimView(name));
  if (key == name) return nullptr;
  auto it = table.find(key);
  return it == table.end() ? nullptr : &it->second;
}

[[nodiscard]] bool IsIdentifierName(std::string_view name) {
  if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name.front())) || name.front() == '_')) return false;
  for (const char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  }
  return true;
}

Value NotImplemented(std::string_view name) {
  std::string text = "[Funcion no implementada: ";
  text.append(name);
  text.push_back(']');
  return Value(std::move(text));
}

}  // namespace

TFuncFormulas::TFuncFormulas() { Init(); }

std::shared_ptr<TFuncFormulas> TFuncFormulas::New() { return std::make_shared<TFuncFormulas>(); }

TFuncFormulas& TFuncFormulas::Init() {
  hFunciones = Hash::Make();
  for (const LibraryFunction& function : kLibrary) hFunciones->Set(function.key, Value(function.display));
  for (const auto& [key, entry] : hostFunctions_) hFunciones->Set(key, Value(entry.display));
  hTransformPlanCache.clear();
  lCreated = false;
  return *this;
}

TFuncFormulas& TFuncFormulas::Create() {
  lCreated = true;
  return *this;
}

Value TFuncFormulas::End() {
  hFunciones = Hash::Make();
  hTransformPlanCache.clear();
  lCreated = false;
  return Value();
}

Value TFuncFormulas::Ejecutar(const Value& name, const Value& args) {
  const Array* elements = args.IfArray();
  const Args span = elements ? Args(*elements) : Args();
  if (const std::string* text = name.IfText()) return Ejecutar(std::string_view(*text), span);
  return Ejecutar(std::string_view(corvane::ValorAString(name)), span);
}

Value TFuncFormulas::Ejecutar(std::string_view name, std::span<const Value> args) {
  if (const RecentCalls::Call* recent = recentCalls_.Find(name)) return Run(*recent, args);
  return Dispatch(name, args);
}

// The table lookup; a name found under its own bytes is remembered for the next call with the same text.
Value TFuncFormulas::Dispatch(std::string_view name, std::span<const Value> args) {
  if (!mergedTable_) {
    if (const auto found = DispatchTable().find(name); found != DispatchTable().end()) {
      return Run(recentCalls_.Remember({name.data(), found->first, found->second, nullptr}), args);
    }
    const Dispatcher* dispatch = FindLoosely(DispatchTable(), name);
    return dispatch != nullptr ? (*dispatch)(*this, args) : NotImplemented(name);
  }
  if (const auto found = mergedTable_->find(name); found != mergedTable_->end()) {
    return Run(recentCalls_.Remember({name.data(), found->first, found->second.library, found->second.host}), args);
  }
  const DispatchEntry* entry = FindLoosely(*mergedTable_, name);
  return entry != nullptr ? Run({name.data(), {}, entry->library, entry->host}, args) : NotImplemented(name);
}

Value TFuncFormulas::Run(const RecentCalls::Call& call, std::span<const Value> args) {
  return call.library != nullptr ? call.library(*this, args) : CallHost(*call.host, args);
}

// ---- Host functions ---------------------------------------------------------------------------------------------

bool TFuncFormulas::IsLibraryFunction(std::string_view key) { return DispatchTable().contains(key); }

std::span<const TFuncFormulas::LibraryFunction> TFuncFormulas::Catalogue() { return kLibrary; }

bool TFuncFormulas::IsHostFunction(std::string_view key) const { return hostFunctions_.contains(std::string(key)); }

void TFuncFormulas::DefineHostFunction(std::string_view name, std::size_t arity, HostFunction function) {
  const std::string display(TrimView(name));
  if (!IsIdentifierName(display)) throw std::invalid_argument("host function name is no identifier: " + display);
  const std::string key = UpperAscii(display);
  if (IsLibraryFunction(key)) throw std::invalid_argument("host function would replace library function " + key);
  if (!function) throw std::invalid_argument("host function " + key + " has no callable");
  hostFunctions_[key] = HostEntry{display, arity, std::move(function)};
  if (hFunciones) hFunciones->Set(key, Value(display));

  auto merged = std::make_shared<DispatchMap>();
  merged->reserve(DispatchTable().size() + hostFunctions_.size());
  for (const auto& [k, dispatch] : DispatchTable()) merged->emplace(k, DispatchEntry{dispatch, nullptr});
  for (const auto& [k, entry] : hostFunctions_) merged->emplace(std::string_view(k), DispatchEntry{nullptr, &entry});
  mergedTable_ = std::move(merged);
  recentCalls_.Forget();
}

Value TFuncFormulas::CallHost(const HostEntry& entry, std::span<const Value> args) {
  try {
    if (args.size() >= entry.arity) return entry.function(args.first(entry.arity));
    // Fewer arguments than the arity: the missing ones are nil.
    std::vector<Value> padded(args.begin(), args.end());
    padded.resize(entry.arity);
    return entry.function(padded);
  } catch (const RuntimeError&) {
    throw;
  } catch (...) {
    return Value("[Funcion " + entry.display + " no valida]");
  }
}

}  // namespace corvane

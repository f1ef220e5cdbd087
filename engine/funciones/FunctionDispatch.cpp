// Life cycle of the function library, its catalogue of names and Ejecutar, which dispatches a call by its
// upper-case name and supplies the fixed defaults of missing arguments.
#include <array>
#include <cctype>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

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
const Value& AOr(Args args, std::size_t p, const Value& fallback) { return p <= args.size() ? args[p - 1] : fallback; }
// Position `p`, or `fallback` when it is missing or a present nil.
const Value& AOrWhenNil(Args args, std::size_t p, const Value& fallback) {
  return p <= args.size() && !args[p - 1].IsNil() ? args[p - 1] : fallback;
}

using Lib = TFuncFormulas;

// The catalogue, one row per function with its argument defaults. Arguments beyond `most` are ignored.
constexpr std::size_t kAny = TFuncFormulas::kAnyCount;
constexpr std::array<TFuncFormulas::LibraryFunction, 42> kLibrary{{
    {"ABS", "Abs", 1, 1, "number", "The absolute value of a number, keeping its decimals.", "Abs(-12.50)",
     [](Lib& f, Args a) { return f.Abs(A(a, 1)); }},
    {"ADDDAYS", "AddDays", 2, 2, "date, days",
     "The date a number of days after a date (before it for a negative count).", "AddDays(SToD(\"20260301\"), 30)",
     [](Lib& f, Args a) { return f.AddDays(A(a, 1), A(a, 2)); }},
    {"ALLTRIM", "AllTrim", 1, 1, "text", "The text without leading blanks and trailing spaces.",
     "AllTrim(\"  Vesmora  \")", [](Lib& f, Args a) { return f.AllTrim(AOr(a, 1, EmptyText())); }},
    {"AT", "At", 2, 2, "text sought, text searched",
     "The position (from 1) of the first occurrence of a text in another, 0 when absent.", "At(\"mor\", \"Vesmora\")",
     [](Lib& f, Args a) { return f.At(AOr(a, 1, EmptyText()), A(a, 2)); }},
    {"BARCODE", "Barcode", 2, 3, "content, type, options",
     "A barcode symbol of a type such as EAN13, CODE128, QR or DATAMATRIX.", "Barcode(\"123456789012\", \"EAN13\")",
     [](Lib& f, Args a) { return f.Barcode(A(a, 1), A(a, 2), A(a, 3)); }},
    {"CHR", "Chr", 1, 1, "character code", "The one-byte text of a character code (modulo 256).", "Chr(65)",
     [](Lib& f, Args a) { return f.Chr(A(a, 1)); }},
    {"CONTAINS", "Contains", 2, 2, "text, text sought",
     "True when a text occurs in another (a blank text sought is always found).", "Contains(\"Vesmora\", \"mor\")",
     [](Lib& f, Args a) { return f.Contains(AOr(a, 1, EmptyText()), A(a, 2)); }},
    {"CTOD", "CToD", 1, 1, "date text", "The date of a MM/DD/YY or MM/DD/YYYY text, as a date text.",
     "CToD(\"03/04/2026\")", [](Lib& f, Args a) { return f.CToD(AOr(a, 1, EmptyText())); }},
    {"DATE", "Date", 0, 0, "", "Today's date on the local clock, as a date text.", "Date()",
     [](Lib& f, Args) { return f.Date(); }},
    {"DATEYMD", "DateYMD", 3, 3, "year, month, day", "The date of a year, a month and a day, as a date text.",
     "DateYMD(2026, 3, 4)", [](Lib& f, Args a) { return f.DateYMD(A(a, 1), A(a, 2), A(a, 3)); }},
    {"DOW", "Dow", 1, 1, "date", "The day of the week of a date, 1 for Sunday to 7 for Saturday.",
     "Dow(SToD(\"20260304\"))", [](Lib& f, Args a) { return f.Dow(A(a, 1)); }},
    {"DTOC", "DToC", 1, 1, "date", "A date as its long date text (MM/DD/YYYY).", "DToC(SToD(\"20260304\"))",
     [](Lib& f, Args a) { return f.DToC(A(a, 1)); }},
    {"DTOS", "DToS", 1, 1, "date", "A date as its eight digits YYYYMMDD.", "DToS(CToD(\"03/04/2026\"))",
     [](Lib& f, Args a) { return f.DToS(A(a, 1)); }},
    {"EMPTY", "Empty", 1, 1, "value", "True for nil, false, 0, a blank text, an empty date or an empty array or hash.",
     "Empty(\"  \")", [](Lib& f, Args a) { return f.Empty(A(a, 1)); }},
    {"EXP10", "Exp10", 1, 1, "exponent", "10 raised to a number.", "Exp10(3)",
     [](Lib& f, Args a) { return f.Exp10(A(a, 1)); }},
    {"CV_MEMOREAD", "cv_MemoRead", 1, 1, "file name",
     "The whole content of a text file, or the empty text when there is none.", "cv_MemoRead(\"notes.txt\")",
     [](Lib& f, Args a) { return f.cv_MemoRead(AOr(a, 1, EmptyText())); }},
    {"HOUR", "Hour", 0, 1, "time (the current hour when left out)",
     "The hour (0 to 23) of a time, or the current hour.", "Hour()", [](Lib& f, Args a) { return f.Hour(A(a, 1)); }},
    {"INT", "Int", 1, 1, "number", "The whole part of a number, toward zero.", "Int(7.9)",
     [](Lib& f, Args a) { return f.Int(A(a, 1)); }},
    {"ISNULL", "IsNull", 1, 1, "value", "True when the value is nil.", "IsNull(NULL())",
     [](Lib& f, Args a) { return f.IsNull(A(a, 1)); }},
    {"LEFT", "Left", 2, 2, "text, count", "The first characters of a text.", "Left(\"Vesmora\", 3)",
     [](Lib& f, Args a) { return f.Left(AOr(a, 1, EmptyText()), A(a, 2)); }},
    {"LEN", "Len", 1, 1, "text", "The number of characters of a text.", "Len(\"Vesmora\")",
     [](Lib& f, Args a) { return f.Len(AOr(a, 1, EmptyText())); }},
    {"LOADFILE", "LoadFile", 1, 2, "file name, text when missing",
     "The whole content of a text file, or a fallback text when there is none.", "LoadFile(\"notes.txt\", \"none\")",
     [](Lib& f, Args a) { return f.LoadFile(AOr(a, 1, EmptyText()), AOrWhenNil(a, 2, EmptyText())); }},
    {"LOWER", "Lower", 1, 1, "text", "The text with A to Z in lower case.", "Lower(\"VESMORA\")",
     [](Lib& f, Args a) { return f.Lower(AOr(a, 1, EmptyText())); }},
    {"LTRIM", "LTrim", 1, 1, "text", "The text without leading blanks.", "LTrim(\"  Vesmora\")",
     [](Lib& f, Args a) { return f.LTrim(AOr(a, 1, EmptyText())); }},
    {"MAX", "Max", 1, kAny, "values", "The greatest of its values.", "Max(3, 7, 5)",
     [](Lib& f, Args a) { return f.Max(a); }},
    {"MONTH", "Month", 1, 1, "date", "The month (1 to 12) of a date.", "Month(SToD(\"20260304\"))",
     [](Lib& f, Args a) { return f.Month(A(a, 1)); }},
    {"NOW", "Now", 0, 0, "", "Today's date, as Date() gives it (without a time).", "Now()",
     [](Lib& f, Args) { return f.Now(); }},
    {"NULL", "NULL", 0, 0, "", "Nil, the empty value.", "NULL()", [](Lib& f, Args) { return f.NULL_(); }},
    {"RAT", "RAt", 2, 2, "text sought, text searched",
     "The position (from 1) of the last occurrence of a text in another, 0 when absent.", "RAt(\"a\", \"Vesmora\")",
     [](Lib& f, Args a) { return f.RAt(AOr(a, 1, EmptyText()), A(a, 2)); }},
    {"STRPOS", "StrPos", 2, 3, "text, text sought, occurrence",
     "The position (from 0) of the n-th occurrence of a text in another, -1 when absent.",
     "StrPos(\"a-b-c\", \"-\", 2)",
     [](Lib& f, Args a) { return f.StrPos(AOr(a, 1, EmptyText()), A(a, 2), AOrWhenNil(a, 3, One())); }},
    {"RIGHT", "Right", 2, 2, "text, count", "The last characters of a text.", "Right(\"Vesmora\", 4)",
     [](Lib& f, Args a) { return f.Right(AOr(a, 1, EmptyText()), A(a, 2)); }},
    {"RGB", "RGB", 3, 3, "red, green, blue", "A colour as #rrggbb from its red, green and blue components.",
     "RGB(255, 128, 0)", [](Lib& f, Args a) { return f.RGB(A(a, 1), A(a, 2), A(a, 3)); }},
    {"ROUND", "Round", 1, 2, "number, decimals", "A number rounded to a number of decimals (half away from zero).",
     "Round(2.675, 2)", [](Lib& f, Args a) { return f.Round(A(a, 1), AOrWhenNil(a, 2, Zero())); }},
    {"RTRIM", "RTrim", 1, 1, "text", "The text without trailing spaces.", "RTrim(\"Vesmora  \")",
     [](Lib& f, Args a) { return f.RTrim(AOr(a, 1, EmptyText())); }},
    {"STOD", "SToD", 1, 1, "YYYYMMDD text", "The date of an eight-digit YYYYMMDD text, as a date text.",
     "SToD(\"20260304\")", [](Lib& f, Args a) { return f.SToD(AOr(a, 1, EmptyText())); }},
    {"STR", "Str", 1, 3, "number, width, decimals",
     "A number as a right-aligned text of a width and a number of decimals.", "Str(3.14159, 8, 2)",
     [](Lib& f, Args a) { return f.Str(A(a, 1), A(a, 2), A(a, 3)); }},
    {"STRTRAN", "StrTran", 2, 5, "text, text sought, replacement, first occurrence, count",
     "The text with occurrences of a text replaced by another.", "StrTran(\"a-b-c\", \"-\", \"/\")",
     [](Lib& f, Args a) {
       return f.StrTran(AOr(a, 1, EmptyText()), A(a, 2), AOrWhenNil(a, 3, EmptyText()), AOrWhenNil(a, 4, One()),
                        A(a, 5));
     }},
    {"SUBSTR", "SubStr", 2, 3, "text, start, length", "Part of a text, from a start position (from 1) for a length.",
     "SubStr(\"Vesmora\", 4, 3)", [](Lib& f, Args a) { return f.SubStr(AOr(a, 1, EmptyText()), A(a, 2), A(a, 3)); }},
    {"TRANSFORM", "Transform", 2, 2, "value, mask", "A value formatted with a picture mask such as \"@E 999,999.99\".",
     "Transform(1234.5, \"@E 999,999.99\")", [](Lib& f, Args a) { return f.Transform(A(a, 1), A(a, 2)); }},
    {"UPPER", "Upper", 1, 1, "text", "The text with a to z in upper case.", "Upper(\"vesmora\")",
     [](Lib& f, Args a) { return f.Upper(AOr(a, 1, EmptyText())); }},
    {"VAL", "Val", 1, 1, "text", "The leading number of a text.", "Val(\"12.50 EUR\")",
     [](Lib& f, Args a) { return f.Val(AOr(a, 1, EmptyText())); }},
    {"YEAR", "Year", 1, 1, "date", "The year of a date.", "Year(SToD(\"20260304\"))",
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

// The C API over the host API: opaque handles around Engine, Formula, Record, Result and Symbol.
//
// Every entry point runs its body inside Guard, which turns each C++ exception into a status, so no
// exception crosses into C. Each handle starts with a tag naming its type: a handle of another type, or memory
// that holds no handle, is refused before it is used.
#include "corvane/corvane.h"

#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "corvane/corvane.hpp"

namespace {

enum class Tag : std::uint32_t {
  Dead = 0,
  Engine = 0x43454e47,   // "CENG"
  Formula = 0x43464f52,  // "CFOR"
  Record = 0x43524543,   // "CREC"
  Result = 0x43524553,   // "CRES"
  Symbol = 0x4353594d,   // "CSYM"
  Check = 0x43434b44,    // "CCKD"
};

}  // namespace

struct corvane_engine {
  Tag tag = Tag::Engine;
  corvane::Engine engine;
};

struct corvane_formula {
  explicit corvane_formula(corvane::Formula f) : formula(std::move(f)) {}
  Tag tag = Tag::Formula;
  corvane::Formula formula;
};

struct corvane_record {
  explicit corvane_record(corvane::Record r) : record(std::move(r)) {}
  Tag tag = Tag::Record;
  corvane::Record record;
};

struct corvane_result {
  Tag tag = Tag::Result;
  corvane::Result result;
  // The text form and display text, made when first asked for after each evaluation.
  mutable std::string text, display;
  mutable bool hasText = false, hasDisplay = false;

  void assign(corvane::Result r) {
    result = std::move(r);
    hasText = hasDisplay = false;
  }
};

struct corvane_symbol {
  corvane_symbol(corvane::Symbol s, std::vector<std::vector<unsigned char>> r)
      : symbol(std::move(s)), rows(std::move(r)) {}
  Tag tag = Tag::Symbol;
  corvane::Symbol symbol;
  std::vector<std::vector<unsigned char>> rows;  // one byte per module, for C readers
};

struct corvane_check {
  explicit corvane_check(std::vector<corvane::Diagnostic> d) : diagnostics(std::move(d)) {}
  Tag tag = Tag::Check;
  std::vector<corvane::Diagnostic> diagnostics;
};

namespace {

// Runs an entry point's body, answering a status for every way it can fail.
template <class Body>
corvane_status Guard(Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return CORVANE_E_NOMEM;
  } catch (const std::length_error&) {
    return CORVANE_E_NOMEM;  // a size beyond what can be allocated
  } catch (const corvane::RuntimeError&) {
    return CORVANE_E_RUNTIME;
  } catch (const std::system_error&) {
    return CORVANE_E_SYSTEM;
  } catch (const std::out_of_range&) {
    return CORVANE_E_RANGE;
  } catch (const std::invalid_argument&) {
    return CORVANE_E_ARGUMENT;
  } catch (...) {
    return CORVANE_E_INTERNAL;
  }
}

// A handle's status before use: NULL, or not a live handle of its type.
template <class Handle>
corvane_status Check(const Handle* handle, Tag tag) {
  if (handle == nullptr) return CORVANE_E_NULL;
  return handle->tag == tag ? CORVANE_OK : CORVANE_E_HANDLE;
}

// A text argument: NULL is a text only when empty.
bool TextOk(const char* text, std::size_t length) { return text != nullptr || length == 0; }
std::string_view View(const char* text, std::size_t length) {
  return text == nullptr ? std::string_view() : std::string_view(text, length);
}

corvane_status HandOut(const std::string& text, const char** out, std::size_t* length) {
  if (out == nullptr || length == nullptr) return CORVANE_E_NULL;
  *out = text.c_str();
  *length = text.size();
  return CORVANE_OK;
}

template <class Handle>
corvane_status Free(Handle* handle, Tag tag) {
  if (handle == nullptr) return CORVANE_OK;
  if (handle->tag != tag) return CORVANE_E_HANDLE;
  handle->tag = Tag::Dead;  // a second free of the same block is refused while the memory still says so
  delete handle;
  return CORVANE_OK;
}

// Makes a handle into *out, or answers why not.
template <class Handle, class... Args>
corvane_status Make(Handle** out, Args&&... args) {
  if (out == nullptr) return CORVANE_E_NULL;
  *out = new Handle(std::forward<Args>(args)...);
  return CORVANE_OK;
}

// Runs one evaluation into `result` under the engine's policy; the runtime error under CORVANE_RUNTIME_STATUS
// leaves the error value in the result and answers CORVANE_E_RUNTIME.
template <class Evaluate>
corvane_status EvaluateInto(corvane_result* result, Evaluate&& evaluate) {
  try {
    result->assign(evaluate());
    return CORVANE_OK;
  } catch (const corvane::RuntimeError& error) {
    std::string text = corvane::RuntimeErrorText(error);
    result->assign(corvane::Result(corvane::Value(text), text));
    return CORVANE_E_RUNTIME;
  }
}

corvane_status SetField(corvane_record* record, std::size_t field, corvane::Value value) {
  if (corvane_status s = Check(record, Tag::Record); s != CORVANE_OK) return s;
  if (field >= record->record.size()) return CORVANE_E_RANGE;
  record->record.set(field, std::move(value));
  return CORVANE_OK;
}

const corvane::Value* ResultValue(const corvane_result* result, corvane_status& status) {
  status = Check(result, Tag::Result);
  return status == CORVANE_OK ? &result->result.value() : nullptr;
}

enum class Reading { AtDecimals, Raw };

// A number result as the engine shows it, or the double it holds; CORVANE_E_KIND for another kind.
corvane_status ReadNumberResult(const corvane_result* result, Reading reading, double* value, int* decimals) {
  corvane_status s;
  const corvane::Value* v = ResultValue(result, s);
  if (s != CORVANE_OK) return s;
  if (value == nullptr || decimals == nullptr) return CORVANE_E_NULL;
  if (!v->IsNumber()) return CORVANE_E_KIND;
  *value = reading == Reading::Raw ? result->result.raw_number() : result->result.number();
  *decimals = v->Decimals();
  return CORVANE_OK;
}

}  // namespace

extern "C" {

const char* corvane_status_text(int status) {
  switch (status) {
    case CORVANE_OK: return "success";
    case CORVANE_E_NULL: return "a required argument is NULL";
    case CORVANE_E_HANDLE: return "not a live handle of the expected type";
    case CORVANE_E_NOMEM: return "out of memory";
    case CORVANE_E_RANGE: return "position or name outside the handle";
    case CORVANE_E_KIND: return "the value is of another kind";
    case CORVANE_E_RUNTIME: return "runtime error";
    case CORVANE_E_ARGUMENT: return "argument out of its domain";
    case CORVANE_E_INTERNAL: return "internal error";
    case CORVANE_E_SYSTEM: return "refused by the operating system";
  }
  return "unknown status";
}

const char* corvane_version(void) { return CORVANE_VERSION_STRING; }

// ---- Engine ---------------------------------------------------------------------------------------------------

corvane_status corvane_engine_new(corvane_engine** engine) {
  return Guard([&] { return Make(engine); });
}

corvane_status corvane_engine_free(corvane_engine* engine) {
  return Guard([&] { return Free(engine, Tag::Engine); });
}

corvane_status corvane_engine_on_runtime_error(corvane_engine* engine, int policy, corvane_runtime_handler handler,
                                               void* user) {
  return Guard([&] {
    if (corvane_status s = Check(engine, Tag::Engine); s != CORVANE_OK) return s;
    using Action = corvane::RuntimeErrorPolicy::Action;
    switch (policy) {
      case CORVANE_RUNTIME_ERROR_VALUE: engine->engine.on_runtime_error({Action::ErrorValue, {}}); break;
      case CORVANE_RUNTIME_STATUS: engine->engine.on_runtime_error({Action::Throw, {}}); break;
      case CORVANE_RUNTIME_HANDLER:
        if (handler == nullptr) return CORVANE_E_NULL;
        engine->engine.on_runtime_error({Action::Handler, [handler, user](const corvane::RuntimeError& e) {
                                           handler(user, e.Description().data(), e.Description().size(),
                                                   e.Operation().data(), e.Operation().size());
                                         }});
        break;
      default: return CORVANE_E_ARGUMENT;
    }
    return CORVANE_OK;
  });
}

corvane_status corvane_engine_set_work_limit(corvane_engine* engine, uint64_t units) {
  return Guard([&] {
    if (corvane_status s = Check(engine, Tag::Engine); s != CORVANE_OK) return s;
    engine->engine.set_work_limit(units);
    return CORVANE_OK;
  });
}

corvane_status corvane_engine_cancel(corvane_engine* engine) {
  return Guard([&] {
    if (corvane_status s = Check(engine, Tag::Engine); s != CORVANE_OK) return s;
    engine->engine.cancel();
    return CORVANE_OK;
  });
}

corvane_status corvane_engine_set_files_root(corvane_engine* engine, const char* folder, size_t folder_length) {
  return Guard([&] {
    if (corvane_status s = Check(engine, Tag::Engine); s != CORVANE_OK) return s;
    if (folder == nullptr) return CORVANE_E_NULL;
    engine->engine.set_files_root(std::string(folder, folder_length));
    return CORVANE_OK;
  });
}

corvane_status corvane_engine_set_option_text(corvane_engine* engine, const char* key, size_t key_length,
                                              const char* text, size_t text_length) {
  return Guard([&] {
    if (corvane_status s = Check(engine, Tag::Engine); s != CORVANE_OK) return s;
    if (key == nullptr || !TextOk(text, text_length)) return CORVANE_E_NULL;
    engine->engine.set_option(View(key, key_length), corvane::Value(View(text, text_length)));
    return CORVANE_OK;
  });
}

corvane_status corvane_engine_set_state_number(corvane_engine* engine, const char* key, size_t key_length, double value,
                                               int decimals) {
  return Guard([&] {
    if (corvane_status s = Check(engine, Tag::Engine); s != CORVANE_OK) return s;
    if (key == nullptr) return CORVANE_E_NULL;
    if (decimals > corvane::kMaxDecimals) return CORVANE_E_ARGUMENT;
    engine->engine.set_state(View(key, key_length), corvane::Value::Number(value, decimals));
    return CORVANE_OK;
  });
}

corvane_status corvane_engine_compile(corvane_engine* engine, const char* text, size_t length,
                                      corvane_formula** formula) {
  return Guard([&] {
    if (corvane_status s = Check(engine, Tag::Engine); s != CORVANE_OK) return s;
    if (!TextOk(text, length) || formula == nullptr) return CORVANE_E_NULL;
    return Make(formula, engine->engine.compile(View(text, length)));
  });
}

corvane_status corvane_formula_free(corvane_formula* formula) {
  return Guard([&] { return Free(formula, Tag::Formula); });
}

corvane_status corvane_formula_evaluate(const corvane_formula* formula, const corvane_record* record,
                                        corvane_result* result) {
  return Guard([&] {
    if (corvane_status s = Check(formula, Tag::Formula); s != CORVANE_OK) return s;
    if (corvane_status s = Check(result, Tag::Result); s != CORVANE_OK) return s;
    if (record == nullptr) return EvaluateInto(result, [&] { return formula->formula.evaluate(); });
    if (corvane_status s = Check(record, Tag::Record); s != CORVANE_OK) return s;
    return EvaluateInto(result, [&] { return formula->formula.evaluate(record->record); });
  });
}

corvane_status corvane_formula_check(const corvane_formula* formula, const corvane_record* sample,
                                     corvane_check** check) {
  return Guard([&] {
    if (corvane_status s = Check(formula, Tag::Formula); s != CORVANE_OK) return s;
    if (sample == nullptr) return Make(check, formula->formula.check());
    if (corvane_status s = Check(sample, Tag::Record); s != CORVANE_OK) return s;
    return Make(check, formula->formula.check(sample->record));
  });
}

corvane_status corvane_check_free(corvane_check* check) {
  return Guard([&] { return Free(check, Tag::Check); });
}

corvane_status corvane_check_count(const corvane_check* check, size_t* count) {
  return Guard([&] {
    if (corvane_status s = Check(check, Tag::Check); s != CORVANE_OK) return s;
    if (count == nullptr) return CORVANE_E_NULL;
    *count = check->diagnostics.size();
    return CORVANE_OK;
  });
}

corvane_status corvane_check_diagnostic(const corvane_check* check, size_t index, corvane_diagnostic* diagnostic) {
  return Guard([&] {
    if (corvane_status s = Check(check, Tag::Check); s != CORVANE_OK) return s;
    if (diagnostic == nullptr) return CORVANE_E_NULL;
    if (index >= check->diagnostics.size()) return CORVANE_E_RANGE;
    const corvane::Diagnostic& d = check->diagnostics[index];
    *diagnostic = corvane_diagnostic{d.code.c_str(),
                                     d.code.size(),
                                     d.severity == corvane::Severity::Error,
                                     d.line,
                                     d.column,
                                     d.token.c_str(),
                                     d.token.size(),
                                     d.message.c_str(),
                                     d.message.size(),
                                     d.errorText.c_str(),
                                     d.errorText.size()};
    return CORVANE_OK;
  });
}

corvane_status corvane_engine_evaluate(corvane_engine* engine, const char* text, size_t length,
                                       const corvane_record* record, corvane_result* result) {
  return Guard([&] {
    if (corvane_status s = Check(engine, Tag::Engine); s != CORVANE_OK) return s;
    if (corvane_status s = Check(result, Tag::Result); s != CORVANE_OK) return s;
    if (!TextOk(text, length)) return CORVANE_E_NULL;
    const std::string_view formula = View(text, length);
    if (record == nullptr) return EvaluateInto(result, [&] { return engine->engine.evaluate(formula); });
    if (corvane_status s = Check(record, Tag::Record); s != CORVANE_OK) return s;
    return EvaluateInto(result, [&] { return engine->engine.evaluate(formula, record->record); });
  });
}

// ---- Record ---------------------------------------------------------------------------------------------------

corvane_status corvane_record_new(const char* const* names, const size_t* lengths, size_t count,
                                  corvane_record** record) {
  return Guard([&] {
    if ((names == nullptr && count > 0) || record == nullptr) return CORVANE_E_NULL;
    std::vector<std::string> fields;
    fields.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      if (names[i] == nullptr) return CORVANE_E_NULL;
      fields.emplace_back(lengths == nullptr ? std::string(names[i]) : std::string(names[i], lengths[i]));
    }
    return Make(record, corvane::Record(fields));
  });
}

corvane_status corvane_record_free(corvane_record* record) {
  return Guard([&] { return Free(record, Tag::Record); });
}

corvane_status corvane_record_index(const corvane_record* record, const char* name, size_t length, size_t* field) {
  return Guard([&] {
    if (corvane_status s = Check(record, Tag::Record); s != CORVANE_OK) return s;
    if (!TextOk(name, length) || field == nullptr) return CORVANE_E_NULL;
    const std::size_t at = record->record.index(View(name, length));
    if (at == corvane::Record::npos) return CORVANE_E_RANGE;
    *field = at;
    return CORVANE_OK;
  });
}

corvane_status corvane_record_set_nil(corvane_record* record, size_t field) {
  return Guard([&] { return SetField(record, field, corvane::Value()); });
}

corvane_status corvane_record_set_logical(corvane_record* record, size_t field, int value) {
  return Guard([&] { return SetField(record, field, corvane::Value(value != 0)); });
}

corvane_status corvane_record_set_number(corvane_record* record, size_t field, double value, int decimals) {
  return Guard([&] {
    if (decimals > corvane::kMaxDecimals) return CORVANE_E_ARGUMENT;
    return SetField(record, field, corvane::Value::Number(value, decimals));
  });
}

corvane_status corvane_record_set_text(corvane_record* record, size_t field, const char* text, size_t length) {
  return Guard([&] {
    if (!TextOk(text, length)) return CORVANE_E_NULL;
    return SetField(record, field, corvane::Value(View(text, length)));
  });
}

corvane_status corvane_record_set_date(corvane_record* record, size_t field, int year, int month, int day) {
  return Guard([&] {
    if (!corvane::IsValidCivil(year, month, day)) return CORVANE_E_ARGUMENT;
    return SetField(record, field, corvane::Value(corvane::DateValue{corvane::JulianDayFromCivil(year, month, day)}));
  });
}

corvane_status corvane_record_set_timestamp(corvane_record* record, size_t field, int year, int month, int day,
                                            long millisecond) {
  return Guard([&] {
    if (!corvane::IsValidCivil(year, month, day) || millisecond < 0 || millisecond >= 86'400'000L) {
      return CORVANE_E_ARGUMENT;
    }
    const corvane::TimestampValue stamp{corvane::JulianDayFromCivil(year, month, day), millisecond};
    return SetField(record, field, corvane::Value(stamp));
  });
}

corvane_status corvane_record_clear(corvane_record* record) {
  return Guard([&] {
    if (corvane_status s = Check(record, Tag::Record); s != CORVANE_OK) return s;
    record->record.clear();
    return CORVANE_OK;
  });
}

// ---- Result ---------------------------------------------------------------------------------------------------

corvane_status corvane_result_new(corvane_result** result) {
  return Guard([&] { return Make(result); });
}

corvane_status corvane_result_free(corvane_result* result) {
  return Guard([&] { return Free(result, Tag::Result); });
}

corvane_status corvane_result_kind(const corvane_result* result, corvane_kind* kind) {
  return Guard([&] {
    corvane_status s;
    const corvane::Value* v = ResultValue(result, s);
    if (s != CORVANE_OK) return s;
    if (kind == nullptr) return CORVANE_E_NULL;
    *kind = static_cast<corvane_kind>(v->kind());
    return CORVANE_OK;
  });
}

corvane_status corvane_result_ok(const corvane_result* result, int* ok) {
  return Guard([&] {
    if (corvane_status s = Check(result, Tag::Result); s != CORVANE_OK) return s;
    if (ok == nullptr) return CORVANE_E_NULL;
    *ok = result->result.ok() ? 1 : 0;
    return CORVANE_OK;
  });
}

corvane_status corvane_result_error(const corvane_result* result, const char** text, size_t* length) {
  return Guard([&] {
    if (corvane_status s = Check(result, Tag::Result); s != CORVANE_OK) return s;
    return HandOut(result->result.error(), text, length);
  });
}

corvane_status corvane_result_text(const corvane_result* result, const char** text, size_t* length) {
  return Guard([&] {
    if (corvane_status s = Check(result, Tag::Result); s != CORVANE_OK) return s;
    // A text result is its own text form: no copy.
    if (const std::string* own = result->result.value().IfText()) return HandOut(*own, text, length);
    if (!result->hasText) {
      result->text = result->result.text();
      result->hasText = true;
    }
    return HandOut(result->text, text, length);
  });
}

corvane_status corvane_result_display(const corvane_result* result, const char** text, size_t* length) {
  return Guard([&] {
    if (corvane_status s = Check(result, Tag::Result); s != CORVANE_OK) return s;
    if (!result->hasDisplay) {
      result->display = result->result.display();
      result->hasDisplay = true;
    }
    return HandOut(result->display, text, length);
  });
}

corvane_status corvane_result_number(const corvane_result* result, double* value, int* decimals) {
  return Guard([&] { return ReadNumberResult(result, Reading::AtDecimals, value, decimals); });
}

corvane_status corvane_result_raw_number(const corvane_result* result, double* value, int* decimals) {
  return Guard([&] { return ReadNumberResult(result, Reading::Raw, value, decimals); });
}

corvane_status corvane_result_logical(const corvane_result* result, int* value) {
  return Guard([&] {
    corvane_status s;
    const corvane::Value* v = ResultValue(result, s);
    if (s != CORVANE_OK) return s;
    if (value == nullptr) return CORVANE_E_NULL;
    if (!v->IsLogical()) return CORVANE_E_KIND;
    *value = v->Logical() ? 1 : 0;
    return CORVANE_OK;
  });
}

namespace {
void Civil(std::int64_t julianDay, int* year, int* month, int* day) {
  const corvane::CivilDate c = julianDay == 0 ? corvane::CivilDate{} : corvane::CivilFromJulianDay(julianDay);
  *year = c.year;
  *month = c.month;
  *day = c.day;
}
}  // namespace

corvane_status corvane_result_date(const corvane_result* result, int* year, int* month, int* day) {
  return Guard([&] {
    corvane_status s;
    const corvane::Value* v = ResultValue(result, s);
    if (s != CORVANE_OK) return s;
    if (year == nullptr || month == nullptr || day == nullptr) return CORVANE_E_NULL;
    if (v->IsDate()) {
      Civil(v->Date().julianDay, year, month, day);
    } else if (v->IsTimestamp()) {
      Civil(v->Timestamp().julianDay, year, month, day);
    } else {
      return CORVANE_E_KIND;
    }
    return CORVANE_OK;
  });
}

corvane_status corvane_result_timestamp(const corvane_result* result, int* year, int* month, int* day,
                                        long* millisecond) {
  return Guard([&] {
    corvane_status s;
    const corvane::Value* v = ResultValue(result, s);
    if (s != CORVANE_OK) return s;
    if (year == nullptr || month == nullptr || day == nullptr || millisecond == nullptr) return CORVANE_E_NULL;
    if (!v->IsTimestamp()) return CORVANE_E_KIND;
    Civil(v->Timestamp().julianDay, year, month, day);
    *millisecond = static_cast<long>(v->Timestamp().millisecond);
    return CORVANE_OK;
  });
}

// ---- Symbol ---------------------------------------------------------------------------------------------------

corvane_status corvane_engine_barcode(corvane_engine* engine, const char* content, size_t content_length,
                                      const char* type, size_t type_length, corvane_symbol** symbol) {
  return Guard([&] {
    if (corvane_status s = Check(engine, Tag::Engine); s != CORVANE_OK) return s;
    if (!TextOk(content, content_length) || !TextOk(type, type_length) || symbol == nullptr) return CORVANE_E_NULL;
    corvane::Symbol built = engine->engine.barcode(View(content, content_length), View(type, type_length));
    std::vector<std::vector<unsigned char>> rows;
    rows.reserve(built.modules.size());
    for (const std::vector<bool>& row : built.modules) rows.emplace_back(row.begin(), row.end());
    return Make(symbol, std::move(built), std::move(rows));
  });
}

corvane_status corvane_symbol_free(corvane_symbol* symbol) {
  return Guard([&] { return Free(symbol, Tag::Symbol); });
}

corvane_status corvane_symbol_error(const corvane_symbol* symbol, const char** text, size_t* length) {
  return Guard([&] {
    if (corvane_status s = Check(symbol, Tag::Symbol); s != CORVANE_OK) return s;
    return HandOut(symbol->symbol.error, text, length);
  });
}

corvane_status corvane_symbol_type(const corvane_symbol* symbol, const char** text, size_t* length) {
  return Guard([&] {
    if (corvane_status s = Check(symbol, Tag::Symbol); s != CORVANE_OK) return s;
    return HandOut(symbol->symbol.type, text, length);
  });
}

corvane_status corvane_symbol_text(const corvane_symbol* symbol, const char** text, size_t* length) {
  return Guard([&] {
    if (corvane_status s = Check(symbol, Tag::Symbol); s != CORVANE_OK) return s;
    return HandOut(symbol->symbol.text, text, length);
  });
}

corvane_status corvane_symbol_size(const corvane_symbol* symbol, size_t* width, size_t* height) {
  return Guard([&] {
    if (corvane_status s = Check(symbol, Tag::Symbol); s != CORVANE_OK) return s;
    if (width == nullptr || height == nullptr) return CORVANE_E_NULL;
    *width = symbol->symbol.width();
    *height = symbol->symbol.height();
    return CORVANE_OK;
  });
}

corvane_status corvane_symbol_quiet_zones(const corvane_symbol* symbol, int* left, int* right, int* top, int* bottom) {
  return Guard([&] {
    if (corvane_status s = Check(symbol, Tag::Symbol); s != CORVANE_OK) return s;
    if (left == nullptr || right == nullptr || top == nullptr || bottom == nullptr) return CORVANE_E_NULL;
    const corvane::Symbol& y = symbol->symbol;
    *left = y.quietLeft;
    *right = y.quietRight;
    *top = y.quietTop;
    *bottom = y.quietBottom;
    return CORVANE_OK;
  });
}

corvane_status corvane_symbol_row(const corvane_symbol* symbol, size_t row, const unsigned char** modules) {
  return Guard([&] {
    if (corvane_status s = Check(symbol, Tag::Symbol); s != CORVANE_OK) return s;
    if (modules == nullptr) return CORVANE_E_NULL;
    if (row >= symbol->rows.size()) return CORVANE_E_RANGE;
    *modules = symbol->rows[row].data();
    return CORVANE_OK;
  });
}

}  // extern "C"

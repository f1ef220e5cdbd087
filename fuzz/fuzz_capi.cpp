// The C API driven by a call sequence: the input is a little program over a few handle slots (engines,
// formulas, records, results, symbols, checks) that makes, uses, frees and mixes them up as a careless host
// would, short of using a freed handle. Every call answers a status of the enum, never crashes, and what a
// successful call hands out (texts, numbers, module rows) is readable as documented.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "capi/corvane/corvane.h"

namespace {

void Require(bool holds) {
  if (!holds) __builtin_trap();
}

void RequireStatus(corvane_status status) { Require(status >= CORVANE_OK && status <= CORVANE_E_ARGUMENT); }

// Reads the program: bytes, small numbers and texts, with zeros past its end.
class Program {
 public:
  Program(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  [[nodiscard]] bool done() const { return at_ >= size_; }
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::size_t Slot() { return Byte() % 2; }
  std::string Text() {
    const std::size_t length = std::min<std::size_t>(Byte(), size_ - std::min(at_, size_));
    std::string text(reinterpret_cast<const char*>(data_ + at_), length);
    at_ += length;
    return text;
  }
  double Number() {
    std::int32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits = static_cast<std::int32_t>((static_cast<std::uint32_t>(bits) << 8) | Byte());
    return static_cast<double>(bits) / 100.0;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

struct Slots {
  corvane_engine* engine[2] = {};
  corvane_formula* formula[2] = {};
  corvane_record* record[2] = {};
  corvane_result* result[2] = {};
  corvane_symbol* symbol[2] = {};
  corvane_check* check[2] = {};

  ~Slots() {
    for (int i = 0; i < 2; ++i) {
      RequireStatus(corvane_check_free(check[i]));
      RequireStatus(corvane_symbol_free(symbol[i]));
      RequireStatus(corvane_result_free(result[i]));
      RequireStatus(corvane_record_free(record[i]));
      RequireStatus(corvane_formula_free(formula[i]));
      RequireStatus(corvane_engine_free(engine[i]));
    }
  }
};

// A text handed out by `read`: its length is what counts, and a NUL follows it.
template <typename Handle, typename Read>
void RequireText(const Handle* handle, Read read) {
  const char* text = nullptr;
  std::size_t length = 0;
  const corvane_status status = read(handle, &text, &length);
  RequireStatus(status);
  if (status == CORVANE_OK) Require(text != nullptr && text[length] == '\0');
}

void ReadResult(const corvane_result* result) {
  RequireText(result, corvane_result_text);
  RequireText(result, corvane_result_display);
  RequireText(result, corvane_result_error);
  int ok = 0;
  RequireStatus(corvane_result_ok(result, &ok));
  corvane_kind kind{};
  RequireStatus(corvane_result_kind(result, &kind));
  double value = 0;
  int decimals = 0;
  RequireStatus(corvane_result_number(result, &value, &decimals));
  RequireStatus(corvane_result_raw_number(result, &value, &decimals));
  int year = 0, month = 0, day = 0;
  long millisecond = 0;
  RequireStatus(corvane_result_date(result, &year, &month, &day));
  RequireStatus(corvane_result_timestamp(result, &year, &month, &day, &millisecond));
  RequireStatus(corvane_result_logical(result, &ok));
}

void ReadSymbol(const corvane_symbol* symbol) {
  RequireText(symbol, corvane_symbol_error);
  RequireText(symbol, corvane_symbol_type);
  RequireText(symbol, corvane_symbol_text);
  std::size_t width = 0, height = 0;
  if (corvane_symbol_size(symbol, &width, &height) != CORVANE_OK) return;
  int left = 0, right = 0, top = 0, bottom = 0;
  RequireStatus(corvane_symbol_quiet_zones(symbol, &left, &right, &top, &bottom));
  for (std::size_t row = 0; row <= height; ++row) {
    const unsigned char* modules = nullptr;
    const corvane_status status = corvane_symbol_row(symbol, row, &modules);
    Require(row < height ? status == CORVANE_OK : status == CORVANE_E_RANGE);
    for (std::size_t i = 0; status == CORVANE_OK && i < width; ++i) Require(modules[i] <= 1);
  }
}

void ReadCheck(const corvane_check* check) {
  std::size_t count = 0;
  RequireStatus(corvane_check_count(check, &count));
  for (std::size_t i = 0; i <= count; ++i) {
    corvane_diagnostic diagnostic{};
    const corvane_status status = corvane_check_diagnostic(check, i, &diagnostic);
    Require(i < count ? status == CORVANE_OK : status == CORVANE_E_RANGE);
    if (status == CORVANE_OK) Require(diagnostic.code != nullptr && diagnostic.line >= 1);
  }
}

template <typename T>
void Free(corvane_status (*free)(T*), T*& handle) {
  Require(free(handle) == CORVANE_OK);
  handle = nullptr;
}

void Step(Program& p, Slots& s) {
  const std::size_t a = p.Slot();
  const std::size_t b = p.Slot();
  switch (p.Byte() % 20) {
    case 0:
      if (s.engine[a] == nullptr && corvane_engine_new(&s.engine[a]) == CORVANE_OK) {
        Require(corvane_engine_set_work_limit(s.engine[a], 100000) == CORVANE_OK);
      }
      break;
    case 1:
      if (s.engine[a] != nullptr) Free(corvane_engine_free, s.engine[a]);
      break;
    case 2:
      if (s.formula[b] == nullptr) {
        const std::string text = p.Text();
        RequireStatus(corvane_engine_compile(s.engine[a], text.data(), text.size(), &s.formula[b]));
      }
      break;
    case 3:
      if (s.formula[a] != nullptr) Free(corvane_formula_free, s.formula[a]);
      break;
    case 4:
      if (s.record[a] == nullptr) {
        const std::string names[3] = {p.Text(), p.Text(), p.Text()};
        const char* pointers[3] = {names[0].data(), names[1].data(), names[2].data()};
        const std::size_t lengths[3] = {names[0].size(), names[1].size(), names[2].size()};
        RequireStatus(corvane_record_new(pointers, lengths, p.Byte() % 4, &s.record[a]));
      }
      break;
    case 5:
      if (s.record[a] != nullptr) Free(corvane_record_free, s.record[a]);
      break;
    case 6:
      if (s.result[a] == nullptr) RequireStatus(corvane_result_new(&s.result[a]));
      break;
    case 7:
      if (s.result[a] != nullptr) Free(corvane_result_free, s.result[a]);
      break;
    case 8: {
      const std::size_t field = p.Byte() % 4;
      const double number = p.Number();
      RequireStatus(corvane_record_set_number(s.record[a], field, number, static_cast<std::int8_t>(p.Byte())));
      break;
    }
    case 9: {
      const std::size_t field = p.Byte() % 4;
      const std::string text = p.Text();
      RequireStatus(corvane_record_set_text(s.record[a], field, text.data(), text.size()));
      break;
    }
    case 10: {
      const std::size_t field = p.Byte() % 4;
      const int year = p.Byte() * 40, month = p.Byte() % 14, day = p.Byte() % 33;
      RequireStatus(corvane_record_set_date(s.record[a], field, year, month, day));
      RequireStatus(corvane_record_set_logical(s.record[a], (field + 1) % 4, year % 2));
      break;
    }
    case 11: RequireStatus(corvane_record_clear(s.record[a])); break;
    case 12: {
      const corvane_status status = corvane_formula_evaluate(s.formula[a], s.record[b], s.result[b]);
      RequireStatus(status);
      if (status == CORVANE_OK || status == CORVANE_E_RUNTIME) ReadResult(s.result[b]);
      break;
    }
    case 13: {
      const std::string text = p.Text();
      RequireStatus(corvane_engine_evaluate(s.engine[a], text.data(), text.size(), s.record[b], s.result[a]));
      if (s.result[a] != nullptr) ReadResult(s.result[a]);
      break;
    }
    case 14:
      if (s.symbol[b] == nullptr) {
        const std::string content = p.Text();
        const std::string type = p.Text();
        RequireStatus(corvane_engine_barcode(s.engine[a], content.data(), content.size(), type.data(), type.size(),
                                             &s.symbol[b]));
      }
      if (s.symbol[b] != nullptr) ReadSymbol(s.symbol[b]);
      break;
    case 15:
      if (s.symbol[a] != nullptr) Free(corvane_symbol_free, s.symbol[a]);
      break;
    case 16:
      if (s.check[b] == nullptr) RequireStatus(corvane_formula_check(s.formula[a], s.record[b], &s.check[b]));
      if (s.check[b] != nullptr) ReadCheck(s.check[b]);
      break;
    case 17:
      if (s.check[a] != nullptr) Free(corvane_check_free, s.check[a]);
      break;
    case 18: {
      // Handles of one kind passed as another: refused when it can be told, never a crash.
      RequireStatus(corvane_formula_evaluate(reinterpret_cast<corvane_formula*>(s.result[a]),
                                             reinterpret_cast<corvane_record*>(s.formula[b]), s.result[b]));
      std::size_t field = 0;
      RequireStatus(corvane_record_index(s.record[a], "QTY", 3, &field));
      break;
    }
    default: {
      const std::string key = p.Text();
      const std::string text = p.Text();
      RequireStatus(corvane_engine_set_option_text(s.engine[a], key.data(), key.size(), text.data(), text.size()));
      RequireStatus(corvane_engine_set_state_number(s.engine[a], key.data(), key.size(), p.Number(), p.Byte() % 8));
      RequireStatus(corvane_engine_on_runtime_error(s.engine[a], p.Byte() % 4, nullptr, nullptr));
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Program program(data, size);
  Slots slots;
  for (int steps = 0; !program.done() && steps < 200; ++steps) Step(program, slots);
  return 0;
}

// The argument coercions that the library's function families share, on top of the value model's text form,
// numeric test and number reading.
//
// Internal to engine/funciones: the class interface stays in TFuncFormulas.h.
#pragma once

#include <string>
#include <string_view>

#include "value/Value.h"

namespace corvane::funciones {

// The text form of an argument, without copying when the argument already is a text.
// Holds a view into the argument (or into its own copy): not copyable, not movable.
class TextArg {
 public:
  explicit TextArg(const Value& value) {
    if (const std::string* text = value.IfText()) {
      view_ = *text;
    } else {
      owned_ = ValorAString(value);
      view_ = owned_;
    }
  }
  TextArg(const TextArg&) = delete;
  TextArg& operator=(const TextArg&) = delete;

  [[nodiscard]] std::string_view view() const { return view_; }
  [[nodiscard]] std::size_t size() const { return view_.size(); }

 private:
  std::string owned_;
  std::string_view view_;
};

// The whole-number reading: the number reading with its fraction dropped toward zero.
[[nodiscard]] double WholeNumberReading(const Value& value);

// The whole-number reading as a count, saturated to the range of long long, so that a width or a position of
// 1e300 is simply "very large" rather than undefined behaviour.
[[nodiscard]] long long WholeCountReading(const Value& value);

// The fixed-point text of a number with `decimals` decimals in a field of 30 characters, trimmed
// (thirty "*" when it does not fit).
[[nodiscard]] std::string NumeroATexto(double value, long long decimals);

}  // namespace corvane::funciones

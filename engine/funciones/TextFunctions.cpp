// Text functions: trimming, case, length and extraction (counted in UTF-8 characters), searching and
// replacement (counted in bytes), Chr, and the emptiness and nil tests.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "funciones/ArgumentCoercion.h"
#include "funciones/TFuncFormulas.h"
#include "value/Limits.h"
#include "value/TextSearch.h"

namespace corvane {
namespace {

using funciones::TextArg;
using funciones::WholeCountReading;

// ---- Characters: one well-formed UTF-8 sequence each (Utf8CharacterBytes) ----------------------------------

// LongitudTexto: the number of characters of a text.
std::size_t LongitudTexto(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); i += Utf8CharacterBytes(text, i)) ++count;
  return count;
}

// The byte offset at which character `characters` (counted from 0) begins; the text's size when it has
// no more characters than that.
std::size_t ByteOffsetOfCharacter(std::string_view text, long long characters) {
  std::size_t i = 0;
  for (long long c = 0; c < characters && i < text.size(); ++c) i += Utf8CharacterBytes(text, i);
  return i;
}

// SubTexto: up to `count` characters after the first `offset` characters; count < 0 stands for "no count",
// all the rest.
std::string_view SubTexto(std::string_view text, long long offset, long long count) {
  const std::size_t begin = ByteOffsetOfCharacter(text, offset);
  const std::string_view rest = text.substr(begin);
  if (count < 0) return rest;
  return rest.substr(0, ByteOffsetOfCharacter(rest, count));
}

// ---- Bytes -----------------------------------------------------------------------------------------------

// Text without trailing spaces only (tabs, line feeds and carriage returns stay).
std::string_view WithoutTrailingSpaces(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

std::string_view WithoutLeadingTrimSet(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsTrimSpace(static_cast<unsigned char>(text[i]))) ++i;
  return text.substr(i);
}

// Occurrences of `search` in `text` from left to right without overlaps, at most `limit` of them.
std::size_t CountOccurrences(std::string_view text, std::string_view search, long long limit) {
  std::size_t count = 0;
  for (std::size_t at = FindText(text, search); at != std::string_view::npos && static_cast<long long>(count) < limit;
       at = FindText(text, search, at + search.size())) {
    ++count;
  }
  return count;
}

Value Text(std::string_view text) { return Value(std::string(text)); }

}  // namespace

// ---- Trimming and case -------------------------------------------------------------------------------------

Value TFuncFormulas::AllTrim(const Value& x) { return Text(TrimView(TextArg(x).view())); }

Value TFuncFormulas::LTrim(const Value& x) { return Text(WithoutLeadingTrimSet(TextArg(x).view())); }

Value TFuncFormulas::RTrim(const Value& x) { return Text(WithoutTrailingSpaces(TextArg(x).view())); }

Value TFuncFormulas::Upper(const Value& x) { return Value(UpperAscii(TextArg(x).view())); }

Value TFuncFormulas::Lower(const Value& x) { return Value(LowerAscii(TextArg(x).view())); }

// ---- Length and extraction, in characters --------------------------------------------------------------------

Value TFuncFormulas::Len(const Value& x) {
  return Value::Integer(static_cast<double>(LongitudTexto(TextArg(x).view())));
}

Value TFuncFormulas::Left(const Value& x, const Value& n) {
  if (!EsNumerico(n)) return Value("[Funcion Left no valida]");
  const long long k = WholeCountReading(n);
  if (k <= 0) return Value("");
  const TextArg s(x);
  return Text(s.view().substr(0, ByteOffsetOfCharacter(s.view(), k)));
}

Value TFuncFormulas::Right(const Value& x, const Value& n) {
  if (!EsNumerico(n)) return Value("[Funcion Right no valida]");
  const long long k = WholeCountReading(n);
  if (k <= 0) return Value("");
  const TextArg s(x);
  const auto length = static_cast<long long>(LongitudTexto(s.view()));
  if (k >= length) return Text(s.view());
  return Text(s.view().substr(ByteOffsetOfCharacter(s.view(), length - k)));
}

Value TFuncFormulas::SubStr(const Value& x, const Value& start, const Value& count) {
  const TextArg s(x);
  const auto length = static_cast<long long>(LongitudTexto(s.view()));
  if (!EsNumerico(start)) return Value("[Funcion SubStr no valida]");
  // A negative start counts from the end; 0 and 1 both begin with the first character.
  const long long p = WholeCountReading(start);
  long long offset = p >= 0 ? p - 1 : length + p;
  if (offset < 0) offset = 0;
  if (offset >= length) return Value("");
  if (count.IsNil()) return Text(SubTexto(s.view(), offset, -1));
  if (!EsNumerico(count)) return Value("[Funcion SubStr no valida]");
  const long long k = WholeCountReading(count);
  if (k <= 0) return Value("");
  return Text(SubTexto(s.view(), offset, k));
}

// ---- Searching, in bytes -----------------------------------------------------------------------------------

Value TFuncFormulas::At(const Value& search, const Value& target) {
  const TextArg f(search);
  const TextArg t(target);
  if (f.size() == 0) return Value(0);
  const std::size_t at = FindText(t.view(), f.view());
  return Value::Integer(at == std::string_view::npos ? 0.0 : static_cast<double>(at + 1));
}

Value TFuncFormulas::RAt(const Value& search, const Value& target) {
  const TextArg f(search);
  const TextArg t(target);
  if (f.size() == 0) return Value(0);
  const std::size_t at = FindLastText(t.view(), f.view());
  return Value::Integer(at == std::string_view::npos ? 0.0 : static_cast<double>(at + 1));
}

// The n-th non-overlapping occurrence, as a position counted from 0, or -1.
Value TFuncFormulas::StrPos(const Value& text, const Value& search, const Value& occurrence) {
  const TextArg t(text);
  const TextArg f(search);
  // A blank search never matches, so a search for a single space fails on purpose.
  if (IsBlank(f.view()) || !EsNumerico(occurrence)) return Value(-1);
  const long long n = WholeCountReading(occurrence);
  if (n < 1) return Value(-1);
  std::size_t from = 0;
  std::size_t found = 0;
  // Each round moves past the occurrence it found, so the loop ends within the text's length.
  for (long long round = 0; round < n; ++round) {
    found = FindText(t.view(), f.view(), from);
    if (found == std::string_view::npos) return Value(-1);
    from = found + f.size();
  }
  return Value::Integer(static_cast<double>(found));
}

Value TFuncFormulas::Contains(const Value& text, const Value& search) {
  if (text.IsNil() || search.IsNil()) return Value(false);
  const TextArg f(search);
  if (IsBlank(f.view())) return Value(true);
  return Value(FindText(TextArg(text).view(), f.view()) != std::string_view::npos);
}

// ---- Replacement -------------------------------------------------------------------------------------------

Value TFuncFormulas::StrTran(const Value& text, const Value& search, const Value& replace, const Value& start,
                             const Value& count) {
  const TextArg t(text);
  const TextArg f(search);
  const TextArg r(replace);
  if (f.size() == 0) return Text(t.view());
  // The first start - 1 bytes are never touched.
  const long long b = std::max(1LL, WholeCountReading(start));
  const std::size_t headBytes = std::min(t.size(), static_cast<std::size_t>(b - 1));
  const std::string_view head = t.view().substr(0, headBytes);
  const std::string_view tail = t.view().substr(headBytes);
  long long limit = std::numeric_limits<long long>::max();
  if (!count.IsNil()) {
    limit = std::max(0LL, WholeCountReading(count));
    if (limit == 0) return Text(t.view());
  }
  // Size the result before building it: a long replacement of many occurrences must not exhaust memory.
  const std::size_t replaced = CountOccurrences(tail, f.view(), limit);
  const double resultBytes =
      static_cast<double>(t.size()) +
      static_cast<double>(replaced) * (static_cast<double>(r.size()) - static_cast<double>(f.size()));
  if (resultBytes > static_cast<double>(kMaxTextBytes)) return Value("[Funcion StrTran no valida]");

  std::string out;
  out.reserve(static_cast<std::size_t>(resultBytes));
  out.append(head);
  std::size_t from = 0;
  for (std::size_t done = 0; done < replaced; ++done) {
    const std::size_t at = FindText(tail, f.view(), from);
    out.append(tail.substr(from, at - from));
    out.append(r.view());
    from = at + f.size();
  }
  out.append(tail.substr(from));
  return Value(std::move(out));
}

// ---- Codes and tests ---------------------------------------------------------------------------------------

Value TFuncFormulas::Chr(const Value& n) {
  if (!EsNumerico(n)) return Value("[Funcion Chr no valida]");
  const double reading = NumericReading(n).value;
  if (reading < 0) return Value("[Funcion Chr no valida]");
  const double whole = std::trunc(reading);
  const double code = std::isfinite(whole) ? std::fmod(whole, 256.0) : 0.0;
  return Value(std::string(1, static_cast<char>(static_cast<unsigned char>(code))));
}

// Unlike the emptiness of conditions, every date (the empty date too) counts as filled here.
Value TFuncFormulas::Empty(const Value& x) {
  switch (x.kind()) {
    case Kind::Nil: return Value(true);
    case Kind::Logical: return Value(!x.Logical());
    case Kind::Text: return Value(IsBlank(x.Text()));
    case Kind::Number: return Value(x.Number() == 0.0);
    case Kind::Array: return Value(x.ArrayRef()->empty());
    case Kind::Hash: return Value(x.HashRef()->empty());
    case Kind::Date:
    case Kind::Timestamp:
    case Kind::Object: return Value(false);
  }
  return Value(false);
}

Value TFuncFormulas::IsNull(const Value& x) { return Value(x.IsNil()); }

Value TFuncFormulas::NULL_() { return Value(); }

}  // namespace corvane

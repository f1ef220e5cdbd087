// Engine values to Python objects and back (see Values.h for the mapping).
#include "Values.h"

#include <datetime.h>

#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace corvane_python {
namespace {

using corvane::NumberValue;
using corvane::Value;

py::object& DecimalType() {
  // Kept for the life of the process: the module is never unloaded by CPython.
  static py::object* type = new py::object(py::module_::import("decimal").attr("Decimal"));
  return *type;
}

constexpr std::int64_t kMillisecondsPerSecond = 1000;

// ---- Modules the package does not import -------------------------------------------------------------------

// Objects of a module the package never imports itself: they can only reach a conversion once the host has
// imported the module, so sys.modules says whether to look. They are taken again when sys.modules holds
// another module under the name (a reload, a stand-in), or while one is missing (a module still importing).
template <std::size_t N>
class HostModuleObjects {
 public:
  HostModuleObjects(const char* module, std::array<const char*, N> names)
      : name_(PyUnicode_InternFromString(module)), names_(names) {
    if (name_ == nullptr) throw py::error_already_set();
  }

  // The objects (None for one the module lacks), or nullptr while the module is not imported.
  const std::array<py::object, N>* Get() {
    // A look in sys.modules, borrowed: no import, no initialisation check, nothing allocated.
    PyObject* module = PyDict_GetItemWithError(PyImport_GetModuleDict(), name_);
    if (module == nullptr && PyErr_Occurred()) throw py::error_already_set();
    if (module == nullptr || module == Py_None) return nullptr;  // None: an import the host blocked
    if (module != module_.ptr() || !complete_) Take(module);
    return &objects_;
  }

 private:
  void Take(PyObject* module) {
    module_ = py::reinterpret_borrow<py::object>(module);
    complete_ = true;
    for (std::size_t i = 0; i < N; ++i) {
      objects_[i] = py::getattr(module_, names_[i], py::none());
      complete_ = complete_ && !objects_[i].is_none();
    }
  }

  PyObject* name_;  // kept for the life of the process, as the instances are
  std::array<const char*, N> names_;
  py::object module_;
  bool complete_ = false;
  std::array<py::object, N> objects_;
};

// pandas' missing values, pd.NA and pd.NaT (a datetime whose fields read as the year 1).
bool IsPandasMissing(PyObject* o) {
  static auto* pandas = new HostModuleObjects<2>("pandas", {"NA", "NaT"});
  const auto* missing = pandas->Get();
  return missing != nullptr && (o == (*missing)[0].ptr() || o == (*missing)[1].ptr());
}

enum class NumpyScalar { None, Integer, Floating, Bool };

NumpyScalar NumpyScalarOf(PyObject* o) {
  static auto* numpy = new HostModuleObjects<3>("numpy", {"integer", "floating", "bool_"});
  const auto* types = numpy->Get();
  if (types == nullptr) return NumpyScalar::None;
  constexpr NumpyScalar kKinds[] = {NumpyScalar::Integer, NumpyScalar::Floating, NumpyScalar::Bool};
  for (std::size_t i = 0; i < types->size(); ++i) {
    PyObject* type = (*types)[i].ptr();
    if (!PyType_Check(type)) continue;
    const int is = PyObject_IsInstance(o, type);
    if (is < 0) throw py::error_already_set();
    if (is == 1) return kKinds[i];
  }
  return NumpyScalar::None;
}

// ---- Numbers as the engine writes them back ----------------------------------------------------------------

// The engine writes a number with at most 16 significant digits (cut) and a whole number in at most 20
// positions (stars beyond, which read back as 0).
constexpr int kShownDigits = 16;
constexpr std::size_t kWholePositions = 20;
// Every integer up to 2^53 is a double, and has at most 16 digits.
constexpr long long kExactIntegers = 1LL << 53;

// The object as messages show it, cut short.
std::string Shown(py::handle object) {
  std::string text;
  try {
    text = py::repr(object).cast<std::string>();
  } catch (py::error_already_set&) {
    text = std::string("this ") + Py_TYPE(object.ptr())->tp_name;  // an int of over 4300 digits has no repr
  }
  constexpr std::size_t kLongest = 100;
  if (text.size() > kLongest) text = text.substr(0, kLongest - 3) + "...";
  return text;
}

// pybind11 has no OverflowError of its own: the error is set, then carried as the error in flight.
[[noreturn]] void RaiseOverflowError(const std::string& message) {
  PyErr_SetString(PyExc_OverflowError, message.c_str());
  throw py::error_already_set();
}

[[noreturn]] void RefuseInfinite(py::handle object) {
  RaiseOverflowError(Shown(object) + " has no engine number: the engine's numbers are finite");
}

[[noreturn]] void RefuseTooLarge(py::handle object) {
  RaiseOverflowError(Shown(object) + " is too large for an engine number, which is written in at most " +
                     std::to_string(kWholePositions) + " positions");
}

[[noreturn]] void RefuseDecimals(py::handle object) {
  throw py::value_error(Shown(object) + " has more than " + std::to_string(kMaxDecimals) +
                        " decimals, more than an engine number is written with");
}

[[noreturn]] void RefuseInexact(py::handle object, const NumberValue& n) {
  std::string shown = corvane::FixedPointTextTrimmed(n.value, n.decimals);
  constexpr std::size_t kLongest = 60;
  if (shown.size() > kLongest) shown = shown.substr(0, kLongest - 3) + "...";
  throw py::value_error(Shown(object) + " cannot be held exactly: an engine number keeps " +
                        std::to_string(kShownDigits) + " significant digits, and this one would come back as " + shown);
}

// The digits of a plain text from its first non-zero one ("-0.0250" has 3).
int SignificantDigits(std::string_view written) {
  const std::size_t first = written.find_first_of("123456789");
  if (first == std::string_view::npos) return 0;
  int count = 0;
  for (std::size_t i = first; i < written.size(); ++i) count += written[i] >= '0' && written[i] <= '9';
  return count;
}

// Whether the engine writes a number read from `written` back as `written`. The text of the double nearest
// to M / 10^d, for a whole M of at most 15 digits, shows exactly the digits of M (its error is below a unit of
// the 16th digit, and the text rounds there), so only longer texts and subnormal values are written out.
bool WrittenBackAsGiven(const NumberValue& n, std::string_view written) {
  const int digits = SignificantDigits(written);
  if (digits == 0) return true;  // a zero, whatever its sign
  if (digits < kShownDigits && std::fabs(n.value) >= DBL_MIN) return true;
  return corvane::FixedPointTextTrimmed(n.value, n.decimals) == written;
}

// A whole number past 20 positions, or an infinity, is written as stars.
bool TooLargeToWrite(double v) {
  if (std::fabs(v) < 1e19) return false;  // NaN never gets here
  return !std::isfinite(v) || corvane::FixedPointTextTrimmed(v, 0).size() > kWholePositions;
}

// A number in plain digits ("-12.50"), read as the engine reads a number's text: its decimal count is the
// number of digits after the point. Refused when the engine would not write it back as given.
Value NumberWritten(py::handle object, std::string_view written) {
  // Counted on the text, before reading it: a count past an int's range must never reach the engine.
  const std::size_t point = written.find('.');
  if (point != std::string_view::npos && written.size() - point - 1 > std::size_t(kMaxDecimals)) {
    RefuseDecimals(object);
  }
  const NumberValue n = corvane::ReadNumber(written);
  if (TooLargeToWrite(n.value)) RefuseTooLarge(object);
  if (!WrittenBackAsGiven(n, written)) RefuseInexact(object, n);
  return Value(n);
}

Value NumberOfInt(py::handle object, PyObject* integer) {
  int overflow = 0;
  const long long v = PyLong_AsLongLongAndOverflow(integer, &overflow);
  if (v == -1 && PyErr_Occurred()) throw py::error_already_set();
  if (overflow == 0 && v >= -kExactIntegers && v <= kExactIntegers) return Value::Integer(double(v));
  // Larger ones go through their text, which is short: past 10^20 they cannot be written anyway.
  const double approximate = PyLong_AsDouble(integer);
  if (approximate == -1.0 && PyErr_Occurred()) {
    if (!PyErr_ExceptionMatches(PyExc_OverflowError)) throw py::error_already_set();
    PyErr_Clear();
    RefuseTooLarge(object);
  }
  if (std::fabs(approximate) >= 1e20) RefuseTooLarge(object);
  const py::str text = py::str(integer);
  return NumberWritten(object, text.cast<std::string>());
}

// A double in plain digits from its scientific text ("-3.30e+00" gives "-3.3", "1e-05" gives "0.00001").
std::string PlainDigits(std::string_view scientific) {
  const std::size_t e = scientific.find('e');
  const char* exponentText = scientific.data() + e + 1;
  if (*exponentText == '+') ++exponentText;
  int exponent = 0;
  std::from_chars(exponentText, scientific.data() + scientific.size(), exponent);
  std::string_view mantissa = scientific.substr(0, e);
  std::string written;
  if (mantissa.front() == '-') {
    written.push_back('-');
    mantissa.remove_prefix(1);
  }
  std::string digits;
  for (const char c : mantissa) {
    if (c != '.') digits.push_back(c);
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();  // a precision's padding
  const long long before = exponent + 1LL;                              // digits before the point
  if (before <= 0) {
    written += "0.";
    written.append(std::size_t(-before), '0');
    written += digits;
  } else if (std::size_t(before) >= digits.size()) {
    written += digits;
    written.append(std::size_t(before) - digits.size(), '0');
  } else {
    written.append(digits, 0, std::size_t(before));
    written.push_back('.');
    written.append(digits, std::size_t(before));
  }
  return written;
}

// A float as repr writes it (the shortest digits that read back as it; a whole number below 10^16 with
// ".0"), or rounded to `significant` digits.
std::string FloatWritten(double v, int significant) {
  char buffer[64];
  const std::to_chars_result end =
      significant == 0
          ? std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific)
          : std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific, significant - 1);
  std::string written = PlainDigits(std::string_view(buffer, std::size_t(end.ptr - buffer)));
  if (written.find('.') == std::string::npos && std::fabs(v) < 1e16) written += ".0";
  return written;
}

// A float with the decimals repr shows it with (3.3 has one). When repr takes 17 digits (0.1 + 0.2) the
// engine would not write them back, so the float goes in as its nearest text of 16 digits the engine writes
// back, or else of 15, which it always does for a normal double; NaN is a missing value.
Value NumberOfFloat(py::handle object, double v) {
  if (std::isnan(v)) return Value();
  if (std::isinf(v)) RefuseInfinite(object);
  for (const int significant : {0, kShownDigits}) {
    const std::string written = FloatWritten(v, significant);
    const NumberValue n = corvane::ReadNumber(written);
    if (TooLargeToWrite(n.value)) RefuseTooLarge(object);
    if (WrittenBackAsGiven(n, written)) return Value(n);
  }
  return Value(corvane::ReadNumber(FloatWritten(v, kShownDigits - 1)));
}

// A Decimal with its exponent as the decimal count ("12.50" has two decimals, "1E+3" none); NaN is a missing
// value. A Decimal in plain digits, the usual kind, is read straight from its text.
Value NumberOfDecimal(py::handle decimal) {
  const py::str text = py::str(decimal);
  Py_ssize_t size = 0;
  const char* digits = PyUnicode_AsUTF8AndSize(text.ptr(), &size);
  if (digits == nullptr) throw py::error_already_set();
  const std::string_view plain(digits, std::size_t(size));
  if (plain.find_first_not_of("-0123456789.") == std::string_view::npos) return NumberWritten(decimal, plain);
  // An exponent, an infinity or a NaN. The bounds come first: the plain text of 1E+999999 is that long.
  if (decimal.attr("is_nan")().cast<bool>()) return Value();
  if (decimal.attr("is_infinite")().cast<bool>()) RefuseInfinite(decimal);
  if (!decimal.attr("is_zero")().cast<bool>() && decimal.attr("adjusted")().cast<long long>() >= 20) {
    RefuseTooLarge(decimal);
  }
  if (decimal.attr("as_tuple")().attr("exponent").cast<long long>() < -kMaxDecimals) RefuseDecimals(decimal);
  const py::object fixed = py::reinterpret_steal<py::object>(PyObject_Format(decimal.ptr(), py::str("f").ptr()));
  if (!fixed) throw py::error_already_set();
  return NumberWritten(decimal, fixed.cast<std::string>());
}

// ---- Python to engine --------------------------------------------------------------------------------------

std::string TextOf(PyObject* text) {
  Py_ssize_t size = 0;
  if (const char* utf8 = PyUnicode_AsUTF8AndSize(text, &size)) return std::string(utf8, std::size_t(size));
  // Lone surrogates: the bytes a text of the engine carried that were not UTF-8.
  PyErr_Clear();
  py::object bytes = py::reinterpret_steal<py::object>(PyUnicode_AsEncodedString(text, "utf-8", "surrogateescape"));
  if (!bytes) throw py::error_already_set();
  return std::string(PyBytes_AS_STRING(bytes.ptr()), std::size_t(PyBytes_GET_SIZE(bytes.ptr())));
}

// A datetime with a UTC offset in the wall time of the conversion's zone; one without, as it is.
py::object WallTime(py::handle datetime, const Conversion& conversion) {
  const py::object as_is = py::reinterpret_borrow<py::object>(datetime);
  if (PyDateTime_DATE_GET_TZINFO(datetime.ptr()) == Py_None) return as_is;
  if (datetime.attr("utcoffset")().is_none()) return as_is;  // a zone that gives no offset: naive, as Python says
  if (conversion.timezone.is_none()) {
    throw py::value_error(Shown(datetime) +
                          " has a time zone, which an engine timestamp has not: give corvane.Engine (or "
                          "corvane.Record) timezone=\"local\" or a datetime.tzinfo to convert it to, or pass a "
                          "naive datetime");
  }
  if (py::isinstance<py::str>(conversion.timezone)) return datetime.attr("astimezone")();  // "local"
  return datetime.attr("astimezone")(conversion.timezone);
}

Value TimestampOf(py::handle datetime, const Conversion& conversion) {
  const py::object wall = WallTime(datetime, conversion);
  PyObject* o = wall.ptr();
  const std::int64_t day =
      corvane::JulianDayFromCivil(PyDateTime_GET_YEAR(o), PyDateTime_GET_MONTH(o), PyDateTime_GET_DAY(o));
  const std::int64_t ms = ((std::int64_t(PyDateTime_DATE_GET_HOUR(o)) * 60 + PyDateTime_DATE_GET_MINUTE(o)) * 60 +
                           PyDateTime_DATE_GET_SECOND(o)) *
                              kMillisecondsPerSecond +
                          PyDateTime_DATE_GET_MICROSECOND(o) / 1000;
  return Value(corvane::TimestampValue{day, ms});
}

// numpy's scalars and pandas' missing values; TypeError for anything else.
Value FromHostLibraries(py::handle object) {
  PyObject* o = object.ptr();
  if (IsPandasMissing(o)) return Value();
  switch (NumpyScalarOf(o)) {
    case NumpyScalar::Integer: {
      const py::object integer = py::reinterpret_steal<py::object>(PyNumber_Index(o));
      if (!integer) throw py::error_already_set();
      return NumberOfInt(object, integer.ptr());
    }
    case NumpyScalar::Floating: {
      // Its own text has the digits of its precision (float32's 3.3 is "3.3", as a double 3.2999999523...).
      const py::object value = py::reinterpret_steal<py::object>(PyFloat_FromString(py::str(object).ptr()));
      if (!value) throw py::error_already_set();
      return NumberOfFloat(object, PyFloat_AS_DOUBLE(value.ptr()));
    }
    case NumpyScalar::Bool: {
      const int truth = PyObject_IsTrue(o);
      if (truth < 0) throw py::error_already_set();
      return Value(truth == 1);
    }
    case NumpyScalar::None: break;
  }
  throw py::type_error("no engine value for a " + std::string(Py_TYPE(o)->tp_name));
}

Value FromPythonAt(py::handle object, const Conversion& conversion, int depth);

Value ArrayOf(py::handle sequence, const Conversion& conversion, int depth) {
  const py::sequence items = py::reinterpret_borrow<py::sequence>(sequence);
  corvane::Array array;
  array.reserve(items.size());
  for (const py::handle item : items) array.push_back(FromPythonAt(item, conversion, depth + 1));
  return Value::NewArray(std::move(array));
}

Value HashOf(py::handle mapping, const Conversion& conversion, int depth) {
  Value hash = Value::NewHash();
  for (const auto& [key, item] : py::reinterpret_borrow<py::dict>(mapping)) {
    if (!PyUnicode_Check(key.ptr())) throw py::type_error("hash keys must be str");
    hash.HashRef()->Set(TextOf(key.ptr()), FromPythonAt(item, conversion, depth + 1));
  }
  return hash;
}

Value FromPythonAt(py::handle object, const Conversion& conversion, int depth) {
  if (depth > kMaxNesting) throw py::value_error("containers nested too deeply");
  PyObject* o = object.ptr();
  if (o == Py_None) return Value();
  if (PyBool_Check(o)) return Value(o == Py_True);
  if (PyLong_Check(o)) return NumberOfInt(object, o);
  if (PyUnicode_Check(o)) return Value(TextOf(o));
  if (PyFloat_Check(o)) return NumberOfFloat(object, PyFloat_AS_DOUBLE(o));  // numpy's float64 too
  if (PyObject_IsInstance(o, DecimalType().ptr()) == 1) return NumberOfDecimal(object);
  if (PyDateTime_Check(o)) return IsPandasMissing(o) ? Value() : TimestampOf(object, conversion);
  if (PyDate_Check(o)) {
    return Value(corvane::DateValue{
        corvane::JulianDayFromCivil(PyDateTime_GET_YEAR(o), PyDateTime_GET_MONTH(o), PyDateTime_GET_DAY(o))});
  }
  if (PyBytes_Check(o)) return Value(std::string(PyBytes_AS_STRING(o), std::size_t(PyBytes_GET_SIZE(o))));
  if (PyList_Check(o) || PyTuple_Check(o)) return ArrayOf(object, conversion, depth);
  if (PyDict_Check(o)) return HashOf(object, conversion, depth);
  return FromHostLibraries(object);
}

// ---- Engine to Python --------------------------------------------------------------------------------------

py::object TextObject(const std::string& text) {
  PyObject* s = PyUnicode_DecodeUTF8(text.data(), Py_ssize_t(text.size()), "surrogateescape");
  if (s == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::object>(s);
}

py::object Steal(PyObject* object) {
  if (object == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::object>(object);
}

py::object NumberObject(const corvane::NumberValue& n) {
  if (std::isnan(n.value)) return DecimalType()("NaN");
  if (std::isinf(n.value)) return DecimalType()(n.value < 0 ? "-Infinity" : "Infinity");
  const std::string digits = corvane::FixedPointTextTrimmed(n.value, n.decimals);
  const py::object text = Steal(PyUnicode_FromStringAndSize(digits.data(), Py_ssize_t(digits.size())));
  return Steal(PyObject_CallOneArg(DecimalType().ptr(), text.ptr()));
}

// Python's dates span the years 1 to 9999; a day outside them comes back as its text form.
bool PythonYear(const corvane::CivilDate& c) { return c.year >= 1 && c.year <= 9999; }

py::object DateObject(std::int64_t julianDay) {
  if (julianDay == 0) return py::none();  // the empty date
  const corvane::CivilDate c = corvane::CivilFromJulianDay(julianDay);
  if (!PythonYear(c)) return TextObject(corvane::ValorAString(Value(corvane::DateValue{julianDay})));
  return Steal(PyDate_FromDate(c.year, c.month, c.day));
}

py::object TimestampObject(const corvane::TimestampValue& t) {
  if (t.julianDay == 0) return py::none();
  const corvane::CivilDate c = corvane::CivilFromJulianDay(t.julianDay);
  if (!PythonYear(c)) return TextObject(corvane::ValorAString(Value(t)));
  const auto ms = t.millisecond;
  return Steal(PyDateTime_FromDateAndTime(c.year, c.month, c.day, int(ms / 3'600'000), int(ms / 60'000 % 60),
                                          int(ms / 1000 % 60), int(ms % 1000) * 1000));
}

py::object ToPythonAt(const Value& value, int depth) {
  if (depth > kMaxNesting) throw py::value_error("containers nested too deeply");
  switch (value.kind()) {
    case corvane::Kind::Nil: return py::none();
    case corvane::Kind::Logical: return py::bool_(value.Logical());
    case corvane::Kind::Number: return NumberObject(value.Num());
    case corvane::Kind::Text: return TextObject(value.Text());
    case corvane::Kind::Date: return DateObject(value.Date().julianDay);
    case corvane::Kind::Timestamp: return TimestampObject(value.Timestamp());
    case corvane::Kind::Array: {
      py::list list(value.ArrayRef()->size());
      std::size_t i = 0;
      for (const Value& item : *value.ArrayRef()) list[i++] = ToPythonAt(item, depth + 1);
      return list;
    }
    case corvane::Kind::Hash: {
      py::dict dict;
      for (const auto& [key, item] : *value.HashRef()) dict[TextObject(key)] = ToPythonAt(item, depth + 1);
      return dict;
    }
    case corvane::Kind::Object: return py::none();  // the engine's own objects do not leave it
  }
  return py::none();
}

}  // namespace

void InitValues() {
  PyDateTime_IMPORT;
  if (PyDateTimeAPI == nullptr) throw py::error_already_set();
  (void)DecimalType();
}

Conversion ConversionFor(const py::object& timezone) {
  if (timezone.is_none() || PyTZInfo_Check(timezone.ptr())) return Conversion{timezone};
  if (py::isinstance<py::str>(timezone)) {
    if (timezone.cast<std::string>() == "local") return Conversion{timezone};
    throw py::value_error("timezone must be None, \"local\" or a datetime.tzinfo (zoneinfo.ZoneInfo(\"" +
                          timezone.cast<std::string>() + "\") for a zone by name)");
  }
  throw py::type_error("timezone must be None, \"local\" or a datetime.tzinfo");
}

corvane::Value FromPython(py::handle object, const Conversion& conversion) {
  return FromPythonAt(object, conversion, 0);
}
py::object ToPython(const corvane::Value& value) { return ToPythonAt(value, 0); }

}  // namespace corvane_python

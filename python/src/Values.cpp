// Engine values to Python objects and back (see Values.h for the mapping).
#include "Values.h"

#include <datetime.h>

#include <cmath>
#include <string>
#include <string_view>

namespace corvane_python {
namespace {

using corvane::Value;

py::object& DecimalType() {
  // Kept for the life of the process: the module is never unloaded by CPython.
  static py::object* type = new py::object(py::module_::import("decimal").attr("Decimal"));
  return *type;
}

constexpr std::int64_t kMillisecondsPerSecond = 1000;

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

// A Decimal's value, and its exponent as the decimal count (none for a positive exponent). A Decimal written
// in plain digits ("-12.50") is read as the engine reads a number's text, with its decimal count; exponents,
// infinities and NaN go through float() and as_tuple().
Value NumberOfDecimal(py::handle decimal) {
  const py::str text = py::str(decimal);
  Py_ssize_t size = 0;
  const char* digits = PyUnicode_AsUTF8AndSize(text.ptr(), &size);
  if (digits == nullptr) throw py::error_already_set();
  const std::string_view plain(digits, std::size_t(size));
  if (plain.find_first_not_of("-0123456789.") == std::string_view::npos) {
    return Value(corvane::ReadNumber(plain));
  }
  const double value = PyFloat_AsDouble(decimal.ptr());
  if (value == -1.0 && PyErr_Occurred()) throw py::error_already_set();
  if (!std::isfinite(value)) return Value::Number(value, 0);
  const py::object exponent = decimal.attr("as_tuple")().attr("exponent");
  const long e = exponent.cast<long>();
  return Value::Number(value, e < 0 ? int(-e) : 0);
}

Value FromPythonAt(py::handle object, int depth);

Value ArrayOf(py::handle sequence, int depth) {
  const py::sequence items = py::reinterpret_borrow<py::sequence>(sequence);
  corvane::Array array;
  array.reserve(items.size());
  for (const py::handle item : items) array.push_back(FromPythonAt(item, depth + 1));
  return Value::NewArray(std::move(array));
}

Value HashOf(py::handle mapping, int depth) {
  Value hash = Value::NewHash();
  for (const auto& [key, item] : py::reinterpret_borrow<py::dict>(mapping)) {
    if (!PyUnicode_Check(key.ptr())) throw py::type_error("hash keys must be str");
    hash.HashRef()->Set(TextOf(key.ptr()), FromPythonAt(item, depth + 1));
  }
  return hash;
}

Value FromPythonAt(py::handle object, int depth) {
  if (depth > kMaxNesting) throw py::value_error("containers nested too deeply");
  PyObject* o = object.ptr();
  if (o == Py_None) return Value();
  if (PyBool_Check(o)) return Value(o == Py_True);
  if (PyLong_Check(o)) {
    const double value = PyLong_AsDouble(o);
    if (value == -1.0 && PyErr_Occurred()) throw py::error_already_set();
    return Value::Integer(value);
  }
  if (PyUnicode_Check(o)) return Value(TextOf(o));
  if (PyFloat_Check(o)) {
    // The shortest text that reads back as the float decides the decimal count, as a Decimal would.
    const double value = PyFloat_AS_DOUBLE(o);
    if (!std::isfinite(value)) return Value::Number(value, 0);
    return NumberOfDecimal(DecimalType()(py::repr(object)));
  }
  if (PyObject_IsInstance(o, DecimalType().ptr()) == 1) return NumberOfDecimal(object);
  if (PyDateTime_Check(o)) {
    const std::int64_t day = corvane::JulianDayFromCivil(PyDateTime_GET_YEAR(o), PyDateTime_GET_MONTH(o),
                                                         PyDateTime_GET_DAY(o));
    const std::int64_t ms = ((std::int64_t(PyDateTime_DATE_GET_HOUR(o)) * 60 + PyDateTime_DATE_GET_MINUTE(o)) * 60 +
                             PyDateTime_DATE_GET_SECOND(o)) * kMillisecondsPerSecond +
                            PyDateTime_DATE_GET_MICROSECOND(o) / 1000;
    return Value(corvane::TimestampValue{day, ms});
  }
  if (PyDate_Check(o)) {
    return Value(corvane::DateValue{
        corvane::JulianDayFromCivil(PyDateTime_GET_YEAR(o), PyDateTime_GET_MONTH(o), PyDateTime_GET_DAY(o))});
  }
  if (PyBytes_Check(o)) return Value(std::string(PyBytes_AS_STRING(o), std::size_t(PyBytes_GET_SIZE(o))));
  if (PyList_Check(o) || PyTuple_Check(o)) return ArrayOf(object, depth);
  if (PyDict_Check(o)) return HashOf(object, depth);
  throw py::type_error("no engine value for a " + std::string(Py_TYPE(o)->tp_name));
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

corvane::Value FromPython(py::handle object) { return FromPythonAt(object, 0); }
py::object ToPython(const corvane::Value& value) { return ToPythonAt(value, 0); }

}  // namespace corvane_python

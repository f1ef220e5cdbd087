// Engine values to Python objects and back.
//
//   nil <-> None, logical <-> bool, number <-> decimal.Decimal (int and float accepted), text <-> str (bytes
//   accepted), date <-> datetime.date, timestamp <-> datetime.datetime, array <-> list (tuple accepted),
//   hash <-> dict in key order.
//
// A number comes back as the Decimal of its fixed-point text with its own decimal count ("2.50" for 2.5 with
// two decimals), so the count survives; a Decimal goes in with its exponent as the count. Texts that are not
// valid UTF-8 come back through the "surrogateescape" handler and go in the same way, so any byte string
// survives the trip.
//
// Going in, nothing is changed on the way: the engine writes a number with at most 16 significant digits and
// a whole number in at most 20 positions, so an int or a Decimal it would not write back as given raises
// ValueError (digits it would lose) or OverflowError (too large), and so do infinities. A float is a binary
// approximation: it goes in as Python's repr writes it (3.3 with one decimal, 2.0 with one), or, when that
// takes 17 digits (0.1 + 0.2), as the nearest text of 16 or 15 digits that the engine writes back. Missing
// values become nil: float NaN (numpy's too), Decimal NaN, and pandas' NA and NaT. numpy's integer, floating
// and bool_ scalars go in as int, float and bool do. A datetime with a UTC offset is refused unless the
// conversion names a zone to take its wall time in.
#pragma once

#include <pybind11/pybind11.h>

#include "value/Value.h"

namespace corvane_python {

namespace py = pybind11;

// Imports what the conversions use (datetime's C API, decimal.Decimal); called once by the module.
void InitValues();

// What an engine or a record decides about values going in.
struct Conversion {
  // None: a datetime with a UTC offset is refused. "local": it is taken in the machine's local time. A
  // datetime.tzinfo: it is taken in that zone's wall time. The timestamp keeps no zone either way.
  py::object timezone = py::none();
};

// The conversion for a `timezone` argument: TypeError or ValueError for anything but the three above.
[[nodiscard]] Conversion ConversionFor(const py::object& timezone);

// Raises TypeError for an object of no mapped type, ValueError past kMaxNesting levels of containers, and
// ValueError or OverflowError for what would not go in as given (see above).
[[nodiscard]] corvane::Value FromPython(py::handle object, const Conversion& conversion);
[[nodiscard]] py::object ToPython(const corvane::Value& value);

// Containers nested deeper than this are refused both ways (a list that holds itself, for one).
inline constexpr int kMaxNesting = 64;

// Decimal counts beyond this are refused going in: the engine writes no digit of a double past the 340th
// decimal, and the number's text would run to megabytes.
inline constexpr int kMaxDecimals = 1 << 16;

}  // namespace corvane_python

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
#pragma once

#include <pybind11/pybind11.h>

#include "value/Value.h"

namespace corvane_python {

namespace py = pybind11;

// Imports what the conversions use (datetime's C API, decimal.Decimal); called once by the module.
void InitValues();

// Raises TypeError for an object of no mapped type, ValueError past kMaxNesting levels of containers.
[[nodiscard]] corvane::Value FromPython(py::handle object);
[[nodiscard]] py::object ToPython(const corvane::Value& value);

// Containers nested deeper than this are refused both ways (a list that holds itself, for one).
inline constexpr int kMaxNesting = 64;

}  // namespace corvane_python

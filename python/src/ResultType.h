// corvane.Result: the outcome of one evaluation, as a plain CPython type.
//
// A record loop makes one per evaluation, so the type is written against the C API directly: making one is an
// allocation and a move, reading `value` one conversion (Values.h).
#pragma once

#include <pybind11/pybind11.h>

#include "corvane/corvane.hpp"

namespace corvane_python {

namespace py = pybind11;

// Adds corvane.Result to the module (once, at import).
void AddResultType(py::module_& module);
// A new corvane.Result holding `result`.
[[nodiscard]] py::object MakeResult(corvane::Result result);

}  // namespace corvane_python

// corvane.Result as a CPython type (see ResultType.h).
#include "ResultType.h"

#include <new>
#include <string>
#include <utility>

#include "Values.h"

namespace corvane_python {
namespace {

struct ResultObject {
  PyObject_HEAD corvane::Result result;
};

PyTypeObject* g_result_type = nullptr;

corvane::Result& Of(PyObject* self) { return reinterpret_cast<ResultObject*>(self)->result; }

void Dealloc(PyObject* self) {
  Of(self).~Result();
  PyTypeObject* type = Py_TYPE(self);
  type->tp_free(self);
  Py_DECREF(type);  // heap types are owned by their instances
}

// Getters answer a new reference, or NULL with a Python error set; no C++ exception leaves them.
template <class Get>
PyObject* Guarded(Get&& get) {
  try {
    return get().release().ptr();
  } catch (py::error_already_set& error) {
    error.restore();
  } catch (const std::exception& error) {
    PyErr_SetString(PyExc_RuntimeError, error.what());
  }
  return nullptr;
}

PyObject* Value(PyObject* self, void*) {
  return Guarded([&] { return ToPython(Of(self).value()); });
}
PyObject* Ok(PyObject* self, void*) { return PyBool_FromLong(Of(self).ok() ? 1 : 0); }
PyObject* Error(PyObject* self, void*) {
  return Guarded([&]() -> py::object {
    const corvane::Result& r = Of(self);
    if (r.ok()) return py::none();
    return ToPython(corvane::Value(r.error()));
  });
}
PyObject* Kind(PyObject* self, void*) {
  return Guarded([&] { return py::str(std::string(corvane::KindName(Of(self).kind()))); });
}
PyObject* Text(PyObject* self, void*) {
  return Guarded([&] { return ToPython(corvane::Value(Of(self).text())); });
}
PyObject* Display(PyObject* self, void*) {
  return Guarded([&] { return ToPython(corvane::Value(Of(self).display())); });
}

PyObject* Repr(PyObject* self) {
  return Guarded([&] {
    const corvane::Result& r = Of(self);
    std::string text = "<corvane.Result " + std::string(corvane::KindName(r.kind())) + " " +
                       py::repr(ToPython(r.value())).cast<std::string>();
    if (!r.ok()) text += " error=" + py::repr(ToPython(corvane::Value(r.error()))).cast<std::string>();
    return py::str(text + ">");
  });
}

PyGetSetDef kGetters[] = {
    {"value", Value, nullptr, "The value as a Python object (numbers as decimal.Decimal).", nullptr},
    {"ok", Ok, nullptr, "True when this evaluation recorded no error value.", nullptr},
    {"error", Error, nullptr, "This evaluation's error value (\"[...]\"), or None.", nullptr},
    {"kind", Kind, nullptr,
     "\"nil\", \"logical\", \"number\", \"text\", \"date\", \"timestamp\", \"array\", \"hash\" or \"object\".",
     nullptr},
    {"text", Text, nullptr, "The engine's text form (numbers with their decimals, .T. as \"1\").", nullptr},
    {"display", Display, nullptr, "The engine's display text (NIL, .T., right-aligned numbers).", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyType_Slot kSlots[] = {
    {Py_tp_dealloc, reinterpret_cast<void*>(Dealloc)},
    {Py_tp_repr, reinterpret_cast<void*>(Repr)},
    {Py_tp_getset, kGetters},
    {Py_tp_doc, const_cast<char*>("The outcome of one evaluation: value, ok, error, kind, text, display.")},
    {0, nullptr},
};

PyType_Spec kSpec = {"corvane.Result", sizeof(ResultObject), 0, Py_TPFLAGS_DEFAULT, kSlots};

}  // namespace

void AddResultType(py::module_& module) {
  PyObject* type = PyType_FromSpec(&kSpec);
  if (type == nullptr) throw py::error_already_set();
  g_result_type = reinterpret_cast<PyTypeObject*>(type);  // kept for the life of the process
  module.attr("Result") = py::reinterpret_borrow<py::object>(type);
}

py::object MakeResult(corvane::Result result) {
  PyObject* self = g_result_type->tp_alloc(g_result_type, 0);
  if (self == nullptr) throw py::error_already_set();
  new (&Of(self)) corvane::Result(std::move(result));
  return py::reinterpret_steal<py::object>(self);
}

}  // namespace corvane_python

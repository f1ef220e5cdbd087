// The Python module corvane._corvane: Engine, Formula, Record, Result and Symbol over the host API.
//
// The package's __init__.py re-exports everything and adds the module-level evaluate(). Values cross as
// Values.h says; the runtime error is raised as corvane.RuntimeError unless the engine is told otherwise.
#include <pybind11/functional.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "Exclusive.h"
#include "ResultType.h"
#include "Values.h"
#include "corvane/corvane.hpp"

namespace corvane_python {
namespace {

using corvane::Engine;
using corvane::Formula;
using corvane::Record;
using corvane::Result;
using corvane::RuntimeErrorPolicy;
using corvane::Symbol;
using corvane::Value;

// What an engine's Python objects share. The engine and its formulas take turns through one Exclusive,
// whatever thread calls them. A host function that raises a BaseException that is no Exception
// (KeyboardInterrupt, SystemExit) abandons the evaluation: the engine cannot be unwound through, so the
// exception waits here while the engine finishes without calling Python again, and is then raised to the
// caller of evaluate in place of the result.
struct EngineShare {
  Exclusive exclusive{"engine"};
  py::object type, value, trace;  // the abandoning exception; null while there is none

  [[nodiscard]] bool Abandoned() const { return bool(type); }
  void Abandon(const py::error_already_set& error) {
    type = error.type();
    value = error.value();
    trace = error.trace();
  }
  void RaiseAbandonment() {
    if (!Abandoned()) return;
    PyErr_Restore(type.release().ptr(), value.release().ptr(), trace.release().ptr());
    throw py::error_already_set();
  }
};

// Whether the current evaluation is to stop: a host function abandoned it, or a signal handler raised (Ctrl-C
// runs Python's handler here, which raises KeyboardInterrupt). Checked before each host function and after
// each evaluation; a cancellation check inside the engine asks the same.
bool Interrupted(EngineShare& share) {
  if (!share.Abandoned() && PyErr_CheckSignals() != 0) share.Abandon(py::error_already_set());
  return share.Abandoned();
}

// The package's engine, formula and record: the library's classes with the conversion that values going in
// take. A formula takes its engine's conversion and share; a record, filled before any engine sees it, has its
// own conversion, and its own Exclusive, since evaluations on other engines may read it while it is set.
struct PythonEngine : Engine {
  Conversion conversion;
  std::shared_ptr<EngineShare> share;
};
struct PythonFormula : Formula {
  Conversion conversion;
  std::shared_ptr<EngineShare> share;
};
struct PythonRecord : Record {
  Conversion conversion;
  std::shared_ptr<Exclusive> exclusive;
};

// One call with the engine held.
template <class Call>
auto Exclusively(EngineShare& share, Call&& call) {
  const Exclusive::Hold hold = share.exclusive.Acquire();
  return call();
}

// One evaluation with the engine (and the record it reads) held, then its abandonment or a signal that came
// meanwhile raised in place of the result.
template <class Run>
py::object Evaluated(EngineShare& share, const PythonRecord* record, Run&& run) {
  Result result;
  {
    const Exclusive::Hold engine = share.exclusive.Acquire();
    std::optional<Exclusive::Hold> row;
    if (record != nullptr) row.emplace(record->exclusive->Acquire());
    try {
      result = run();
    } catch (...) {
      share.RaiseAbandonment();
      throw;
    }
  }
  (void)Interrupted(share);
  share.RaiseAbandonment();
  return MakeResult(std::move(result));
}

// corvane.RuntimeError, made at import; kept for the life of the process.
PyObject* g_runtime_error_type = nullptr;

// The Python exception for a runtime error, with its parts as attributes.
py::object RuntimeErrorObject(const corvane::RuntimeError& error) {
  py::object exception = py::reinterpret_borrow<py::object>(g_runtime_error_type)(error.what());
  exception.attr("description") = error.Description();
  exception.attr("operation") = error.Operation();
  exception.attr("subsystem") = error.SubSystem();
  exception.attr("subcode") = error.SubCode();
  exception.attr("error_value") = corvane::RuntimeErrorText(error);
  return exception;
}

py::object Evaluate(const PythonFormula& formula, py::handle variables) {
  EngineShare& share = *formula.share;
  if (variables.is_none()) return Evaluated(share, nullptr, [&] { return formula.evaluate(); });
  // One type lookup for the common case, a Record.
  py::detail::make_caster<PythonRecord> caster;
  if (caster.load(variables, false)) {
    const PythonRecord& record = py::detail::cast_op<const PythonRecord&>(caster);
    return Evaluated(share, &record, [&] { return formula.evaluate(record); });
  }
  if (!PyDict_Check(variables.ptr())) throw py::type_error("variables must be a dict or a corvane.Record");
  const Value converted = FromPython(variables, formula.conversion);
  return Evaluated(share, nullptr, [&] { return formula.evaluate(converted); });
}

// Formula.check(sample=None): the engine's lint, with an optional sample of variables.
std::vector<corvane::Diagnostic> Check(const PythonFormula& formula, const py::object& sample) {
  if (sample.is_none()) return Exclusively(*formula.share, [&] { return formula.check(); });
  if (py::isinstance<PythonRecord>(sample)) {
    const PythonRecord& record = sample.cast<const PythonRecord&>();
    return Exclusively(*formula.share, [&] {
      const Exclusive::Hold row = record.exclusive->Acquire();
      return formula.check(record);
    });
  }
  if (!PyDict_Check(sample.ptr())) throw py::type_error("sample must be a dict or a corvane.Record");
  const Value converted = FromPython(sample, formula.conversion);
  return Exclusively(*formula.share, [&] { return formula.check(converted); });
}

py::object EvaluateText(PythonEngine& engine, std::string_view text, const py::object& variables) {
  EngineShare& share = *engine.share;
  if (variables.is_none()) return Evaluated(share, nullptr, [&] { return engine.evaluate(text); });
  if (py::isinstance<PythonRecord>(variables)) {
    const PythonRecord& record = variables.cast<const PythonRecord&>();
    return Evaluated(share, &record, [&] { return engine.evaluate(text, record); });
  }
  if (!PyDict_Check(variables.ptr())) throw py::type_error("variables must be a dict or a corvane.Record");
  const Value converted = FromPython(variables, engine.conversion);
  return Evaluated(share, nullptr, [&] { return engine.evaluate(text, converted); });
}

// The exception in flight as the Python error, as pybind11's dispatcher would set it.
void SetPythonError() {
  try {
    throw;
  } catch (py::error_already_set& error) {
    error.restore();
  } catch (const corvane::RuntimeError& error) {
    try {
      PyErr_SetObject(g_runtime_error_type, RuntimeErrorObject(error).ptr());
    } catch (py::error_already_set& inner) {
      inner.restore();
    }
  } catch (const py::builtin_exception& error) {
    error.set_error();
  } catch (const std::bad_alloc&) {
    PyErr_NoMemory();
  } catch (const std::exception& error) {
    PyErr_SetString(PyExc_RuntimeError, error.what());
  } catch (...) {
    PyErr_SetString(PyExc_RuntimeError, "unknown C++ exception");
  }
}

// Formula.evaluate(variables=None) and Record.set(field, value) are what a record loop calls for every
// record, so they are plain CPython methods (vectorcall, no pybind11 dispatch).
PyObject* FormulaEvaluate(PyObject* self, PyObject* const* args, Py_ssize_t count, PyObject* keywords) {
  try {
    const Py_ssize_t keywordCount = keywords == nullptr ? 0 : PyTuple_GET_SIZE(keywords);
    if (count + keywordCount > 1) throw py::type_error("evaluate() takes at most one argument, variables");
    if (keywordCount == 1 && PyUnicode_CompareWithASCIIString(PyTuple_GET_ITEM(keywords, 0), "variables") != 0) {
      throw py::type_error("evaluate() takes one argument, variables");
    }
    const py::handle variables = count + keywordCount == 1 ? py::handle(args[0]) : py::handle(Py_None);
    return Evaluate(py::handle(self).cast<const PythonFormula&>(), variables).release().ptr();
  } catch (...) {
    SetPythonError();
    return nullptr;
  }
}

PyObject* RecordSet(PyObject* self, PyObject* const* args, Py_ssize_t count) {
  try {
    if (count != 2) throw py::type_error("set() takes two arguments, field and value");
    PythonRecord& record = py::handle(self).cast<PythonRecord&>();
    const Py_ssize_t field = PyLong_AsSsize_t(args[0]);
    if (field == -1 && PyErr_Occurred()) throw py::error_already_set();
    if (field < 0 || std::size_t(field) >= record.size()) {
      throw py::index_error("record field " + std::to_string(field));
    }
    Value value = FromPython(args[1], record.conversion);
    const Exclusive::Hold hold = record.exclusive->Acquire();
    record.set(std::size_t(field), std::move(value));
    Py_RETURN_NONE;
  } catch (...) {
    SetPythonError();
    return nullptr;
  }
}

PyMethodDef kFormulaEvaluate = {
    "evaluate", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(FormulaEvaluate)),
    METH_FASTCALL | METH_KEYWORDS,
    "evaluate(variables=None): evaluates against a dict or a Record (None: no variables); a corvane.Result."};
PyMethodDef kRecordSet = {"set", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(RecordSet)), METH_FASTCALL,
                          "set(field, value): replaces the value at a position."};

void AddMethod(py::handle type, PyMethodDef* method) {
  PyObject* descriptor = PyDescr_NewMethod(reinterpret_cast<PyTypeObject*>(type.ptr()), method);
  if (descriptor == nullptr) throw py::error_already_set();
  type.attr(method->ml_name) = py::reinterpret_steal<py::object>(descriptor);
}

// "raise" (the package's default), "value", or a callable told of each runtime error before the error value.
// The engine is held by the caller.
void SetRuntimeErrorPolicy(Engine& engine, const py::object& policy) {
  using Action = RuntimeErrorPolicy::Action;
  if (py::isinstance<py::str>(policy)) {
    const std::string name = policy.cast<std::string>();
    if (name == "raise") {
      engine.on_runtime_error({Action::Throw, {}});
    } else if (name == "value") {
      engine.on_runtime_error({Action::ErrorValue, {}});
    } else {
      throw py::value_error("runtime error policy must be \"raise\", \"value\" or a callable");
    }
    return;
  }
  if (!PyCallable_Check(policy.ptr())) throw py::type_error("runtime error policy must be a str or a callable");
  engine.on_runtime_error({Action::Handler, [handler = policy](const corvane::RuntimeError& error) {
                             handler(RuntimeErrorObject(error));
                           }});
}

// A host function written in Python: the arguments as Python values, the answer back as a value. A function
// that raises an Exception, or answers what cannot go in as given, answers the library's error value, as a
// C++ host function that throws does. Any other BaseException abandons the evaluation (EngineShare); so does a
// signal whose handler raises, and once abandoned no host function is called again.
void Define(PythonEngine& engine, std::string_view name, std::size_t arity, py::function function) {
  auto call = [function = std::move(function), conversion = engine.conversion,
               share = engine.share](std::span<const Value> arguments) {
    if (Interrupted(*share)) throw std::runtime_error("evaluation abandoned");  // the engine's error value
    try {
      py::tuple args(arguments.size());
      for (std::size_t i = 0; i < arguments.size(); ++i) args[i] = ToPython(arguments[i]);
      return FromPython(function(*args), conversion);
    } catch (const py::error_already_set& error) {
      if (!error.matches(PyExc_Exception)) share->Abandon(error);
      throw;
    }
  };
  Exclusively(*engine.share, [&] { engine.define(name, arity, std::move(call)); });
}

std::size_t FieldOf(const Record& record, const py::handle& key) {
  if (py::isinstance<py::str>(key)) {
    const std::size_t at = record.index(key.cast<std::string>());
    if (at == Record::npos) throw py::key_error(key.cast<std::string>());
    return at;
  }
  const std::size_t at = key.cast<std::size_t>();
  if (at >= record.size()) throw py::index_error("record field " + std::to_string(at));
  return at;
}

py::list Modules(const Symbol& symbol) {
  py::list rows;
  for (const std::vector<bool>& row : symbol.modules) {
    py::list modules(row.size());
    for (std::size_t i = 0; i < row.size(); ++i) modules[i] = py::bool_(row[i]);
    rows.append(std::move(modules));
  }
  return rows;
}

std::vector<std::string> Rows(const Symbol& symbol) {
  std::vector<std::string> rows;
  for (const std::vector<bool>& row : symbol.modules) {
    std::string text;
    text.reserve(row.size());
    for (const bool dark : row) text.push_back(dark ? '1' : '0');
    rows.push_back(std::move(text));
  }
  return rows;
}

// The library's SVG drawing, as the tool draws: quiet zones kept, one dark module per dark module, the
// human-readable text under linear symbols that ask for it.
std::string Svg(const Symbol& symbol, int scale) {
  if (scale < 1 || scale > 100) throw py::value_error("scale must be 1 to 100 units per module");
  if (!symbol.ok()) throw py::value_error(symbol.error);
  return symbol.svg(scale);
}

}  // namespace
}  // namespace corvane_python

PYBIND11_MODULE(_corvane, m) {
  using namespace corvane_python;
  m.doc() = "The Corvane report-formula engine.";
  InitValues();

  g_runtime_error_type = PyErr_NewExceptionWithDoc(
      "corvane.RuntimeError",
      "The runtime error of a formula: an ordering comparison of values without order (NULL() > NULL()).\n"
      "Attributes: description, operation, subsystem, subcode, error_value.",
      PyExc_RuntimeError, nullptr);
  if (g_runtime_error_type == nullptr) throw py::error_already_set();
  m.attr("RuntimeError") = py::reinterpret_borrow<py::object>(g_runtime_error_type);
  py::register_exception_translator([](std::exception_ptr raised) {
    try {
      if (raised) std::rethrow_exception(raised);
    } catch (const corvane::RuntimeError& error) {
      const py::object exception = RuntimeErrorObject(error);
      PyErr_SetObject(g_runtime_error_type, exception.ptr());
    } catch (const std::system_error& error) {
      PyErr_SetString(PyExc_OSError, error.what());  // a files root that cannot be opened
    }
  });

  AddResultType(m);

  // The library's classes under private names, so that methods written for them take the package's.
  py::class_<Engine>(m, "_Engine");
  py::class_<Formula>(m, "_Formula");
  py::class_<Record>(m, "_Record");

  auto record =
      py::class_<PythonRecord, Record>(
          m, "Record",
          "The variables of a row: a layout of names fixed once, values set by position.\n"
          "timezone: what a datetime with a UTC offset goes in as, as for corvane.Engine (None refuses it).")
          .def(py::init([](const std::vector<std::string>& fields, const py::object& timezone) {
                 return PythonRecord{Record(fields), ConversionFor(timezone), std::make_shared<Exclusive>("record")};
               }),
               py::arg("fields"), py::kw_only(), py::arg("timezone") = py::none())
          .def_property_readonly("timezone", [](const PythonRecord& r) { return r.conversion.timezone; })
          .def("__len__", &Record::size)
          .def(
              "index", [](const Record& r, const std::string& name) { return FieldOf(r, py::str(name)); },
              "The position of a field (KeyError when the layout has none).")
          .def(
              "fill",
              [](PythonRecord& r, const py::sequence& values) {
                if (values.size() > r.size()) throw py::index_error("more values than fields");
                std::size_t i = 0;
                for (const py::handle value : values) {
                  Value converted = FromPython(value, r.conversion);
                  const Exclusive::Hold hold = r.exclusive->Acquire();
                  r.set(i++, std::move(converted));
                }
              },
              "Sets the first len(values) fields, in order.")
          .def("__setitem__",
               [](PythonRecord& r, py::handle key, py::handle value) {
                 const std::size_t field = FieldOf(r, key);
                 Value converted = FromPython(value, r.conversion);
                 const Exclusive::Hold hold = r.exclusive->Acquire();
                 r.set(field, std::move(converted));
               })
          .def("__getitem__",
               [](const PythonRecord& r, py::handle key) {
                 const std::size_t field = FieldOf(r, key);
                 const Exclusive::Hold hold = r.exclusive->Acquire();
                 return ToPython(r.get(field));
               })
          .def_property_readonly("fields",
                                 [](const Record& r) {
                                   std::vector<std::string> names;
                                   for (const auto& entry : *r.variables().HashRef()) names.push_back(entry.first);
                                   return names;
                                 })
          .def(
              "clear",
              [](PythonRecord& r) {
                const Exclusive::Hold hold = r.exclusive->Acquire();
                r.clear();
              },
              "Every value back to None.");

  py::class_<corvane::Diagnostic>(
      m, "Diagnostic",
      "A likely mistake in a formula, as `corvane explain` lists it: a stable code, 'error' or 'warning', the 1-based\n"
      "line and column, the token at fault, an English message and the error value the engine answers there\n"
      "(None when it answers none).")
      .def_readonly("code", &corvane::Diagnostic::code)
      .def_property_readonly(
          "severity", [](const corvane::Diagnostic& d) { return std::string(corvane::SeverityName(d.severity)); })
      .def_readonly("line", &corvane::Diagnostic::line)
      .def_readonly("column", &corvane::Diagnostic::column)
      .def_readonly("token", &corvane::Diagnostic::token)
      .def_readonly("message", &corvane::Diagnostic::message)
      .def_property_readonly("error_text",
                             [](const corvane::Diagnostic& d) -> py::object {
                               return d.errorText.empty() ? py::object(py::none()) : py::object(py::str(d.errorText));
                             })
      .def("__repr__", [](const corvane::Diagnostic& d) {
        return "<corvane.Diagnostic " + d.code + " at " + std::to_string(d.line) + ":" + std::to_string(d.column) + ">";
      });

  auto formula =
      py::class_<PythonFormula, Formula>(m, "Formula",
                                         "A formula analysed once, evaluated against a record every time.")
          .def_property_readonly("text", &Formula::text)
          .def_property_readonly("planned", &Formula::planned)
          .def("check", &Check, py::arg("sample") = py::none(),
               "The likely mistakes of the formula, read without evaluating it: a list of corvane.Diagnostic.\n"
               "With a sample of variables (a dict or a corvane.Record), names it lacks and its dates count too.")
          .def("__repr__", [](const Formula& f) {
            return "<corvane.Formula " + py::repr(py::str(f.text())).cast<std::string>() + ">";
          });

  AddMethod(record, &kRecordSet);
  AddMethod(formula, &kFormulaEvaluate);

  py::class_<Symbol>(m, "Symbol", "A barcode symbol: modules, quiet zones and human-readable text.")
      .def_readonly("type", &Symbol::type)
      .def_readonly("text", &Symbol::text)
      .def_property_readonly(
          "error",
          [](const Symbol& s) -> py::object { return s.ok() ? py::object(py::none()) : py::object(py::str(s.error)); })
      .def_property_readonly("ok", &Symbol::ok)
      .def_property_readonly("linear", &Symbol::linear)
      .def_property_readonly("width", &Symbol::width)
      .def_property_readonly("height", &Symbol::height)
      .def_property_readonly(
          "quiet_zones",
          [](const Symbol& s) { return py::make_tuple(s.quietLeft, s.quietRight, s.quietTop, s.quietBottom); },
          "(left, right, top, bottom) in modules.")
      .def_property_readonly("modules", &Modules, "Rows of modules, True for dark.")
      .def("rows", &Rows, "Rows as texts of \"1\" (dark) and \"0\" (light).")
      .def("svg", &Svg, py::arg("scale") = 4, "An SVG document, `scale` units per module.")
      .def("__repr__", [](const Symbol& s) {
        return "<corvane.Symbol " + s.type + " " + std::to_string(s.width()) + "x" + std::to_string(s.height()) +
               (s.ok() ? "" : " error=" + s.error) + ">";
      });

  py::class_<PythonEngine, Engine>(
      m, "Engine",
      "An engine with its function library attached.\n"
      "on_runtime_error: \"raise\" (corvane.RuntimeError), \"value\" (the error value) or a callable.\n"
      "timezone: what a datetime with a UTC offset goes in as, wherever values go in (variables, host "
      "function results, options, state): None (the default) refuses it with ValueError; \"local\" takes it in "
      "the machine's local time; a datetime.tzinfo (datetime.timezone.utc, zoneinfo.ZoneInfo(\"Europe/Madrid\")) "
      "takes it in that zone's wall time. Engine timestamps carry no zone; naive datetimes go in as they are.")
      .def(py::init([](const py::object& on_runtime_error, const py::object& timezone) {
             PythonEngine engine{Engine(), ConversionFor(timezone), std::make_shared<EngineShare>()};
             SetRuntimeErrorPolicy(engine, on_runtime_error);
             // Ctrl-C reaches a long evaluation: the engine asks between steps (with the GIL held, as every
             // evaluation holds it), and Python's handler raises KeyboardInterrupt once the evaluation returns.
             engine.specified().SetInterruptCheck([share = engine.share] { return Interrupted(*share); });
             return engine;
           }),
           py::arg("on_runtime_error") = py::str("raise"), py::kw_only(), py::arg("timezone") = py::none())
      .def_property_readonly("timezone", [](const PythonEngine& e) { return e.conversion.timezone; })
      .def(
          "compile",
          [](PythonEngine& e, std::string_view text) {
            return Exclusively(*e.share, [&] { return PythonFormula{e.compile(text), e.conversion, e.share}; });
          },
          py::arg("formula"))
      .def("evaluate", &EvaluateText, py::arg("formula"), py::arg("variables") = py::none())
      .def("define", &Define, py::arg("name"), py::arg("arity"), py::arg("function"),
           "Adds a function that formulas call by name; ValueError for the engine's own names.")
      .def(
          "barcode",
          [](PythonEngine& e, std::string_view content, std::string_view type, std::string_view options) {
            return Exclusively(*e.share, [&] { return e.barcode(content, type, options); });
          },
          py::arg("content"), py::arg("type"), py::arg("options") = "",
          "The symbol of Barcode(content, type, options); options such as \"columns=6 level=3\" for PDF417FULL.")
      .def(
          "on_runtime_error",
          [](PythonEngine& e, const py::object& policy) {
            Exclusively(*e.share, [&] { SetRuntimeErrorPolicy(e, policy); });
          },
          py::arg("policy"))
      .def("set_option",
           [](PythonEngine& e, std::string_view key, py::handle value) {
             Value converted = FromPython(value, e.conversion);
             Exclusively(*e.share, [&] { e.set_option(key, std::move(converted)); });
           })
      .def("set_state",
           [](PythonEngine& e, std::string_view key, py::handle value) {
             Value converted = FromPython(value, e.conversion);
             Exclusively(*e.share, [&] { e.set_state(key, std::move(converted)); });
           })
      .def("state", [](PythonEngine& e,
                       std::string_view key) { return ToPython(Exclusively(*e.share, [&] { return e.state(key); })); })
      .def(
          "set_files_root",
          [](PythonEngine& e, const std::string& folder) { Exclusively(*e.share, [&] { e.set_files_root(folder); }); },
          "Confines file reads (LoadFile) beneath a folder.")
      .def(
          "set_work_limit",
          [](PythonEngine& e, std::uint64_t units) { Exclusively(*e.share, [&] { e.set_work_limit(units); }); },
          py::arg("units"),
          "The work one evaluation may do (a formula's node evaluated, 64 bytes of text a function took or made); "
          "past it the result is \"[Limite de trabajo excedido: <formula>]\". 0 for no limit.")
      .def(
          "cancel", [](PythonEngine& e) { e.cancel(); },
          "From any thread: the evaluation running now stops and answers \"[Evaluacion cancelada: <formula>]\".");

  m.attr("__version__") = std::string(corvane::version());
}

// Page numbers counted per document key: for a run that prints several invoices, "page 2 of 3" of this
// invoice rather than of the whole run. The caller maps each key to the run's pages that hold it.
#include <algorithm>
#include <cmath>

#include "evaluador/Rules.h"
#include "evaluador/TEvaluadorFormulas.h"

namespace corvane {

namespace {

// A page number as the list uses it: its integer part, of any size, when that is above 0.
std::optional<double> PageNumber(const Value& element) {
  if (!element.IsNumber() || std::isnan(element.Number())) return std::nullopt;
  const double page = std::trunc(element.Number());
  if (page < 1.0) return std::nullopt;
  return page;
}

}  // namespace

// A key written as a bare name that no variable holds falls back to the formula variable of that name, so
// TotalPagesBy(CLAVE_FACTURA) reads VAR.CLAVE_FACTURA.
std::string TEvaluadorFormulas::ResolverClavePaginacion(std::string_view expresion, const Value& variables) {
  const std::string_view trimmed = TrimView(expresion);
  if (trimmed.empty()) return {};
  const Value& vars = VariablesOrEmpty(variables);
  Value key = EvaluarFormula(Value(trimmed), vars);
  if (const std::string* text = key.IfText(); text != nullptr) {
    const rules::ErrorTextParts error = rules::ReadErrorText(*text);
    if (error.kind == rules::ErrorTextKind::NotFound && !error.inner.empty()) {
      const std::string formulaVariable = "VAR." + std::string(error.inner);
      if (HashHasKey(vars, formulaVariable)) key = ValorVariable(formulaVariable, vars);
    }
  }
  if (key.IsLogical()) return key.Logical() ? "true" : "false";
  return ValorAString(key);
}

// The key's pages: distinct page numbers above 0, ascending, whatever order and repetitions the caller used.
std::vector<double> TEvaluadorFormulas::PaginasPorClave(std::string_view clave) {
  const Value map = StateValue("hPaginacionPorClave", Value::NewHash());
  if (!HashHasKey(map, clave)) return {};
  Value entry = HashGet(map, clave);
  if (entry.IsHash() && HashHasKey(entry, "aPaginas")) entry = HashGet(entry, "aPaginas");
  std::vector<double> pages;
  const Array* elements = entry.IfArray();
  if (elements == nullptr) return pages;
  for (const Value& element : *elements) {
    const std::optional<double> page = PageNumber(element);
    if (page && std::find(pages.begin(), pages.end(), *page) == pages.end()) pages.push_back(*page);
  }
  std::sort(pages.begin(), pages.end());
  return pages;
}

// The current page's position among the key's pages; 1 when the key has none or the page is not one of them.
double TEvaluadorFormulas::PageBy(std::string_view expresion, const Value& variables) {
  const std::vector<double> pages = PaginasPorClave(ResolverClavePaginacion(expresion, variables));
  const double current = std::max(1.0, StateWholeNumber("nPaginaActual", 1));
  const auto found = std::find(pages.begin(), pages.end(), current);
  if (found == pages.end()) return 1;
  return static_cast<double>(found - pages.begin()) + 1;
}

double TEvaluadorFormulas::TotalPagesBy(std::string_view expresion, const Value& variables) {
  const std::vector<double> pages = PaginasPorClave(ResolverClavePaginacion(expresion, variables));
  return std::max(1.0, static_cast<double>(pages.size()));
}

}  // namespace corvane

// Placeholder until paging by key lands.
#include "evaluador/TEvaluadorFormulas.h"

namespace corvane {

long long TEvaluadorFormulas::PageBy(std::string_view, const Value&) { return 1; }
long long TEvaluadorFormulas::TotalPagesBy(std::string_view, const Value&) { return 1; }
std::string TEvaluadorFormulas::ResolverClavePaginacion(std::string_view, const Value&) { return {}; }
std::vector<long long> TEvaluadorFormulas::PaginasPorClave(std::string_view) { return {}; }

}  // namespace corvane

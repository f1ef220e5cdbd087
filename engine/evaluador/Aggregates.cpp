// Placeholder until aggregates, prompts and project paths land.
#include "evaluador/TEvaluadorFormulas.h"

namespace corvane {

Value TEvaluadorFormulas::Sum(std::string_view, const Value&) { return Value(0); }
Value TEvaluadorFormulas::AskString(const std::vector<std::string>&, const Value&) { return Value(""); }
Value TEvaluadorFormulas::ProjectPath(const std::vector<std::string>&, const Value&) { return Value(""); }

}  // namespace corvane

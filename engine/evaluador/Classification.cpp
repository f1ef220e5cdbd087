// Placeholder until classification lands: every text is a leaf.
#include "evaluador/TEvaluadorFormulas.h"

namespace corvane {

std::string_view ClassificationNode::TipoName(Tipo) { return "argumento"; }
Value ClassificationNode::ToHash() const { return Value::NewHash(); }
ClassificationNodePtr TEvaluadorFormulas::PlanFormula(const std::string&) {
  return std::make_shared<ClassificationNode>();
}

}  // namespace corvane

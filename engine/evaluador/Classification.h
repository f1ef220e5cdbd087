// The classification of a formula text: what the text is (a literal or leaf, NOT, .OR., .AND., a comparison, a
// concatenation, an arithmetic chain or a function call) and the texts of its parts, found by the scanner's
// cuts in the order of precedence. TEvaluadorFormulas::PlanFormula classifies a text once and caches the node.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "evaluador/Scanner.h"
#include "value/Value.h"

namespace corvane {

// What a formula text is, and the texts of its parts. Shared from the classification cache; never changed.
//
// The parts are views into `source`, a text shared with the node of the enclosing formula whenever the node's
// own text lies inside it. A part is classified in turn when it is reached, so a formula nested k deep would
// otherwise hold k copies of ever shorter texts (a megabyte of nested IFs, hundreds of megabytes).
struct ClassificationNode {
  // In the hash form `tipo` names them "literal", "argumento", "not", "or", "and", "comparacion", "suma",
  // "aritmetica" and "funcion".
  enum class Kind { Literal, Leaf, Not, Or, And, Comparison, Sum, Arithmetic, Call };
  Kind kind = Kind::Leaf;
  std::shared_ptr<const std::string> source;  // the text every view below points into
  std::string_view negated;                   // Not: the negated text (`expresion`)
  std::vector<std::string_view> parts;        // Or, And, Sum (`partes`)
  std::vector<ArithmeticPart> pairs;          // Arithmetic (`pares`)
  ComparisonParts comparison;                 // Comparison (`comparacion`)
  std::string name;                           // Call: the normalised name (`funcion`)
  std::vector<std::string_view> arguments;    // Call: the argument texts (`argumentos`)
  std::string key;                            // Call: the name trimmed and upper-cased again (`clave`)

  // The node as a hash with `tipo` first and its fields in order, for tools and tests.
  [[nodiscard]] Value ToHash() const;
  [[nodiscard]] static std::string_view KindName(Kind kind);
};
using ClassificationNodePtr = std::shared_ptr<const ClassificationNode>;

}  // namespace corvane

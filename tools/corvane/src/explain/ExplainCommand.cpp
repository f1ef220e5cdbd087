#include "explain/ExplainCommand.h"

#include <ostream>

#include "cli/ExitCodes.h"
#include "formats/JsonInput.h"
#include "formats/JsonOutput.h"
#include "formats/PrintableText.h"
#include "formats/TemplateFile.h"
#include "value/Utf8.h"

namespace corvane_tool {
namespace {

using corvane::Value;

std::string PositionText(const std::string& formula, std::size_t offset) {
  const TextPosition p = PositionIn(formula, offset);
  if (p.line == 0) return "?";
  return std::to_string(p.line) + ":" + std::to_string(p.column);
}

std::string PositionJson(const std::string& formula, std::size_t offset) {
  const TextPosition p = PositionIn(formula, offset);
  if (p.line == 0) return "\"line\":null,\"column\":null";
  return "\"line\":" + std::to_string(p.line) + ",\"column\":" + std::to_string(p.column);
}

// The kind of a classified part in plain English; the engine's own names appear under --json only.
std::string_view KindName(corvane::ClassificationNode::Kind kind) {
  using Classified = corvane::ClassificationNode::Kind;
  switch (kind) {
    case Classified::Literal: return "literal";
    case Classified::Leaf: return "leaf";
    case Classified::Not: return "negation";
    case Classified::Or: return "or";
    case Classified::And: return "and";
    case Classified::Comparison: return "comparison";
    case Classified::Sum: return "sum or concatenation";
    case Classified::Arithmetic: return "arithmetic";
    case Classified::Call: return "call";
  }
  return "part";
}

void TreeText(const std::string& formula, const ExplainNode& node, int depth, std::string& out) {
  out += std::string(std::size_t(2 + 2 * depth), ' ') + node.role + " [" + PositionText(formula, node.offset) + "] " +
         std::string(KindName(node.node->kind)) + ": ";
  out += node.leaf.empty() ? node.detail : node.leaf;
  out += "\n" + std::string(std::size_t(4 + 2 * depth), ' ') + PrintableText(node.text) + "\n";
  if (node.cut)
    out +=
        std::string(std::size_t(4 + 2 * depth), ' ') + "(not explained further: the tree is too deep or too large)\n";
  for (const ExplainNode& child : node.children) TreeText(formula, child, depth + 1, out);
}

std::string TreeJson(const std::string& formula, const ExplainNode& node) {
  std::string json = "{\"role\":" + JsonString(node.role) + ",\"text\":" + JsonString(node.text) + "," +
                     PositionJson(formula, node.offset) + ",\"classification\":" + ValueToJson(node.node->ToHash());
  if (!node.leaf.empty()) json += ",\"leaf\":" + JsonString(node.leaf);
  if (!node.detail.empty()) json += ",\"detail\":" + JsonString(node.detail);
  if (node.cut) json += ",\"cut\":true";
  json += ",\"children\":[";
  for (std::size_t i = 0; i < node.children.size(); ++i) {
    if (i > 0) json += ',';
    json += TreeJson(formula, node.children[i]);
  }
  return json + "]}";
}

}  // namespace

std::string ExplanationText(const FormulaExplanation& e) {
  std::string out = "Formula: " + PrintableText(e.formula) + "\n\nHow the engine reads it (role [line:column] kind):\n";
  TreeText(e.formula, e.root, 0, out);
  out += "\nPlan: ";
  if (e.plan.compiled) {
    out += "yes, a compiled plan (" + e.plan.tipo + " at its root), built once and reused for every record\n";
  } else {
    out += "no; the formula is walked part by part at every evaluation\n  prevented by [" +
           PositionText(e.formula, e.plan.blockerOffset) + "] " + PrintableText(e.plan.blockerText) + ": " +
           e.plan.reason + "\n";
  }
  out += "Simple accumulator: ";
  if (e.accumulator.reduces) {
    out += "yes, " + ValueToJson(e.accumulator.accumulator) + "\n  false branch is zero: " +
           (e.accumulator.falseIsZero ? "yes (records whose condition fails need no value call)" : "no") + "\n";
  } else {
    out += "no; " + e.accumulator.reason + "\n";
  }
  out += "\nLikely mistakes: ";
  if (e.mistakes.empty()) {
    out += "none\n";
  } else {
    out += std::to_string(e.mistakes.size() + e.mistakesNotShown) + "\n";
    for (const corvane::Diagnostic& m : e.mistakes) {
      out += "  " + std::to_string(m.line) + ":" + std::to_string(m.column) + ": " + PrintableText(m.message) + "\n";
    }
    if (e.mistakesNotShown > 0) out += "  ... and " + std::to_string(e.mistakesNotShown) + " more\n";
  }
  return out;
}

std::string ExplanationJson(const FormulaExplanation& e) {
  std::string json = "{\"formula\":" + JsonString(e.formula) + ",\"tree\":" + TreeJson(e.formula, e.root) +
                     ",\"complete\":" + (e.complete ? "true" : "false");
  json += ",\"plan\":{\"compiled\":" + std::string(e.plan.compiled ? "true" : "false");
  if (e.plan.compiled) {
    json += ",\"tipo\":" + JsonString(e.plan.tipo);
  } else {
    json += ",\"blocker\":{\"text\":" + JsonString(e.plan.blockerText) + "," +
            PositionJson(e.formula, e.plan.blockerOffset) + ",\"reason\":" + JsonString(e.plan.reason) + "}";
  }
  json += "},\"accumulator\":{\"reduces\":" + std::string(e.accumulator.reduces ? "true" : "false");
  if (e.accumulator.reduces) {
    json += ",\"accumulator\":" + ValueToJson(e.accumulator.accumulator) +
            ",\"falseIsZero\":" + (e.accumulator.falseIsZero ? "true" : "false");
  } else {
    json += ",\"reason\":" + JsonString(e.accumulator.reason);
  }
  json += "},\"mistakes\":[";
  for (std::size_t i = 0; i < e.mistakes.size(); ++i) {
    if (i > 0) json += ',';
    json += DiagnosticJson(e.mistakes[i]);
  }
  json += "],\"mistakesNotShown\":" + std::to_string(e.mistakesNotShown) + "}";
  return json;
}

namespace {

// Explains one formula; answers whether it has likely mistakes.
bool ExplainOne(corvane::TEvaluadorFormulas& engine, const std::string& formula, const Value& variables, bool json,
                std::ostream& out) {
  const FormulaExplanation e = ExplainFormula(engine, formula, variables.IsHash() ? &variables : nullptr);
  out << (json ? ExplanationJson(e) + "\n" : ExplanationText(e));
  return !e.mistakes.empty();
}

}  // namespace

int RunExplain(const ExplainOptions& options, std::istream& in, std::ostream& out, std::ostream& err) {
  if (options.formula.empty() == options.templateFile.empty()) {
    err << "corvane explain: give either a FORMULA or --template FILE\n";
    return kExitUsage;
  }
  if (options.varsFile == "-" && options.templateFile == "-") {
    err << "corvane explain: only one of --vars and --template may read the standard input ('-')\n";
    return kExitUsage;
  }
  Value variables;
  if (!options.varsFile.empty()) {
    JsonFileResult loaded = LoadJsonObjectFile("variables file", options.varsFile, in);
    if (!loaded.ok) {
      err << "corvane explain: " << corvane::SanitizeUtf8(loaded.message) << '\n';
      return kExitUsage;
    }
    variables = std::move(loaded.value);
  }
  auto engine = corvane::TEvaluadorFormulas::New();
  engine->Create();
  bool mistakes = false;
  if (options.templateFile.empty()) {
    mistakes = ExplainOne(*engine, options.formula, variables, options.json, out);
  } else {
    TemplateFormulas formulas;
    std::string message;
    if (!LoadTemplateFile(options.templateFile, in, formulas, message)) {
      err << "corvane explain: " << corvane::SanitizeUtf8(message) << '\n';
      return kExitUsage;
    }
    // The template's formula variables are variables of the sample too.
    if (variables.IsHash()) variables = corvane::HashMerge(variables, formulas.formulaVariables);
    std::vector<std::pair<std::string, std::string>> named;
    for (const auto& [name, formula] : *formulas.formulaVariables.HashRef()) named.emplace_back(name, formula.Text());
    for (std::size_t i = 0; i < formulas.fieldNames.size(); ++i) {
      named.emplace_back(formulas.fieldNames[i], formulas.fieldFormulas[i]);
    }
    for (std::size_t i = 0; i < named.size(); ++i) {
      if (!options.json) out << (i > 0 ? "\n" : "") << "== " << PrintableText(named[i].first) << " ==\n";
      if (ExplainOne(*engine, named[i].second, variables, options.json, out)) mistakes = true;
    }
  }
  if (!out.flush()) {
    err << "corvane explain: cannot write the explanation\n";
    return kExitUsage;
  }
  return mistakes ? kExitMistakes : kExitOk;
}

}  // namespace corvane_tool

#include "explain/ExplainCommand.h"

#include <algorithm>
#include <iterator>
#include <ostream>

#include "cli/ExitCodes.h"
#include "explain/RecordsSample.h"
#include "formats/JsonInput.h"
#include "formats/JsonOutput.h"
#include "formats/PrintableText.h"
#include "formats/RecordsFile.h"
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

// What every formula is checked against.
struct Sample {
  Value variables;        // nil without --vars and --records: then names are not checked
  RecordsSample records;  // no records without --records
};

// The explanation with the engine's lint over the whole sample, and the fields it reads that some records lack.
FormulaExplanation Explained(corvane::TEvaluadorFormulas& engine, const std::string& formula, const Sample& sample) {
  FormulaExplanation e = ExplainFormula(engine, formula, sample.variables.IsHash() ? &sample.variables : nullptr);
  std::vector<corvane::Diagnostic> partial = MissingFromSomeRecords(engine, formula, sample.variables, sample.records);
  if (partial.empty()) return e;
  e.mistakes.insert(e.mistakes.end(), std::make_move_iterator(partial.begin()), std::make_move_iterator(partial.end()));
  std::stable_sort(e.mistakes.begin(), e.mistakes.end(),
                   [](const corvane::Diagnostic& a, const corvane::Diagnostic& b) { return a.offset < b.offset; });
  if (e.mistakes.size() > kMaxMistakes) {
    e.mistakesNotShown += e.mistakes.size() - kMaxMistakes;
    e.mistakes.resize(kMaxMistakes);
  }
  return e;
}

bool UsageProblem(const ExplainOptions& options, std::ostream& err) {
  if (options.formula.empty() == options.templateFile.empty()) {
    err << "corvane explain: give either a FORMULA or --template FILE\n";
    return true;
  }
  if (int(options.varsFile == "-") + int(options.templateFile == "-") + int(options.recordsFile == "-") > 1) {
    err << "corvane explain: only one of --vars, --records and --template may read the standard input ('-')\n";
    return true;
  }
  if ((options.tree || !options.fields.empty()) && options.templateFile.empty()) {
    err << "corvane explain: --tree and --field choose among the formulas of --template FILE\n";
    return true;
  }
  if (!options.recordsFormat.empty() && options.recordsFormat != "jsonl" && options.recordsFormat != "csv") {
    err << "corvane explain: --records-format is jsonl or csv\n";
    return true;
  }
  return false;
}

// The sample variables, then the records' fields over them, as a report run gives a record over the variables.
bool LoadSample(const ExplainOptions& options, std::istream& in, Sample& sample, std::ostream& err) {
  if (!options.varsFile.empty()) {
    JsonFileResult loaded = LoadJsonObjectFile("variables file", options.varsFile, in);
    if (!loaded.ok) {
      err << "corvane explain: " << corvane::SanitizeUtf8(loaded.message) << '\n';
      return false;
    }
    sample.variables = std::move(loaded.value);
  }
  if (options.recordsFile.empty()) return true;
  const RecordsSource source{options.recordsFile,
                             options.recordsFormat,
                             options.dateColumns,
                             {options.csvDelimiter, options.decimalComma, options.dateFormat}};
  OpenedRecords opened;
  if (!OpenRecords(source, in, "explain", opened, err)) return false;
  std::string problem;
  if (!ReadRecordsSample(opened, corvane::SanitizeUtf8(RecordsFileName(options.recordsFile)), sample.records,
                         problem)) {
    err << "corvane explain: " << problem << '\n';
    return false;
  }
  // A field the variables hold is there for the records that lack it.
  std::erase_if(sample.records.partial,
                [&sample](const PartialField& field) { return corvane::HashHasKey(sample.variables, field.name); });
  sample.variables = corvane::HashMerge(sample.variables, sample.records.variables);
  return true;
}

// "Records: 12 in records file 'lines.jsonl', 5 fields; in some records only: LIN.DISC (3 records lack it)".
std::string RecordsLine(const ExplainOptions& options, const RecordsSample& records) {
  std::string line = "Records: " + std::to_string(records.records) + " in " +
                     PrintableText(RecordsFileName(options.recordsFile)) + ", " +
                     std::to_string(records.variables.HashRef()->size()) + " fields";
  for (std::size_t i = 0; i < records.partial.size(); ++i) {
    const PartialField& field = records.partial[i];
    line += (i == 0 ? "; in some records only: " : ", ") + PrintableText(field.name) + " (" +
            std::to_string(field.missing) + (field.missing == 1 ? " record lacks it)" : " records lack it)");
  }
  return line + "\n\n";
}

struct NamedFormula {
  std::string name;
  std::string formula;
};

// The template's formula variables, then its fields in file order.
std::vector<NamedFormula> NamedFormulas(const TemplateFormulas& formulas) {
  std::vector<NamedFormula> named;
  for (const auto& [name, formula] : *formulas.formulaVariables.HashRef()) named.push_back({name, formula.Text()});
  for (std::size_t i = 0; i < formulas.fieldNames.size(); ++i) {
    named.push_back({formulas.fieldNames[i], formulas.fieldFormulas[i]});
  }
  return named;
}

// The formulas --field names, in the order given; false after a message when one is not in the template.
bool ChooseFields(const std::vector<std::string>& fields, std::vector<NamedFormula>& named, std::ostream& err) {
  if (fields.empty()) return true;
  std::vector<NamedFormula> chosen;
  for (const std::string& field : fields) {
    const auto found =
        std::find_if(named.begin(), named.end(), [&field](const NamedFormula& n) { return n.name == field; });
    if (found == named.end()) {
      err << "corvane explain: the template has no formula named \"" << PrintableText(field) << "\"\n";
      return false;
    }
    chosen.push_back(*found);
  }
  named = std::move(chosen);
  return true;
}

std::size_t CharacterCount(const std::string& text) {
  return std::size_t(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// "  Total   plan yes  mistakes 1  1:9: a single ..."; names are padded to `width` characters.
std::string SummaryLine(const std::string& name, const FormulaExplanation& e, std::size_t width) {
  const std::string shown = PrintableText(name);
  std::string line = "  " + shown + std::string(width - std::min(width, CharacterCount(shown)), ' ') + "  plan " +
                     (e.plan.compiled ? "yes" : "no ") + "  mistakes " +
                     std::to_string(e.mistakes.size() + e.mistakesNotShown);
  if (!e.mistakes.empty()) {
    const corvane::Diagnostic& m = e.mistakes.front();
    line += "  " + std::to_string(m.line) + ":" + std::to_string(m.column) + ": " + PrintableText(m.message);
  }
  return line + "\n";
}

constexpr std::size_t kWidestPaddedName = 30;

// One line per formula; answers whether any has likely mistakes.
bool Summarise(const ExplainOptions& options, const std::vector<NamedFormula>& named,
               const std::vector<FormulaExplanation>& explained, std::ostream& out) {
  std::size_t width = 0;
  std::size_t withMistakes = 0;
  for (std::size_t i = 0; i < named.size(); ++i) {
    width = std::max(width, std::min(kWidestPaddedName, CharacterCount(PrintableText(named[i].name))));
    if (!explained[i].mistakes.empty()) ++withMistakes;
  }
  const std::string file = options.templateFile == "-" ? "(standard input)" : "'" + options.templateFile + "'";
  out << "Template " << PrintableText(file) << ": " << named.size()
      << (named.size() == 1 ? " formula, " : " formulas, ") << withMistakes << " with likely mistakes\n";
  for (std::size_t i = 0; i < named.size(); ++i) out << SummaryLine(named[i].name, explained[i], width);
  out << "Each formula in full: --field NAME (or --tree for all of them).\n";
  return withMistakes > 0;
}

// The template's formulas to explain (those --field names, else all); false after a message when the template
// cannot be read or lacks a named field. Its formula variables join the sample.
bool LoadNamedFormulas(const ExplainOptions& options, std::istream& in, Sample& sample,
                       std::vector<NamedFormula>& named, std::ostream& err) {
  TemplateFormulas formulas;
  std::string message;
  if (!LoadTemplateFile(options.templateFile, in, formulas, message)) {
    err << "corvane explain: " << corvane::SanitizeUtf8(message) << '\n';
    return false;
  }
  named = NamedFormulas(formulas);
  if (!ChooseFields(options.fields, named, err)) return false;
  if (sample.variables.IsHash()) sample.variables = corvane::HashMerge(sample.variables, formulas.formulaVariables);
  return true;
}

// Answers whether any of the formulas has likely mistakes.
bool ExplainNamed(const ExplainOptions& options, const std::vector<NamedFormula>& named,
                  corvane::TEvaluadorFormulas& engine, const Sample& sample, std::ostream& out) {
  std::vector<FormulaExplanation> explained;
  for (const NamedFormula& n : named) explained.push_back(Explained(engine, n.formula, sample));
  const bool full = options.tree || !options.fields.empty();
  if (!options.json && !full) return Summarise(options, named, explained, out);
  bool mistakes = false;
  for (std::size_t i = 0; i < named.size(); ++i) {
    if (options.json) {
      out << "{\"name\":" << JsonString(named[i].name) << "," << ExplanationJson(explained[i]).substr(1) << '\n';
    } else {
      out << (i > 0 ? "\n" : "") << "== " << PrintableText(named[i].name) << " ==\n" << ExplanationText(explained[i]);
    }
    if (!explained[i].mistakes.empty()) mistakes = true;
  }
  return mistakes;
}

}  // namespace

int RunExplain(const ExplainOptions& options, std::istream& in, std::ostream& out, std::ostream& err) {
  if (UsageProblem(options, err)) return kExitUsage;
  Sample sample;
  if (!LoadSample(options, in, sample, err)) return kExitUsage;
  std::vector<NamedFormula> named;
  if (!options.templateFile.empty() && !LoadNamedFormulas(options, in, sample, named, err)) return kExitUsage;
  auto engine = corvane::TEvaluadorFormulas::New();
  engine->Create();
  if (!options.recordsFile.empty() && !options.json) out << RecordsLine(options, sample.records);
  bool mistakes = false;
  if (options.templateFile.empty()) {
    const FormulaExplanation e = Explained(*engine, options.formula, sample);
    out << (options.json ? ExplanationJson(e) + "\n" : ExplanationText(e));
    mistakes = !e.mistakes.empty();
  } else {
    mistakes = ExplainNamed(options, named, *engine, sample, out);
  }
  if (!out.flush()) {
    err << "corvane explain: cannot write the explanation\n";
    return kExitUsage;
  }
  return mistakes ? kExitMistakes : kExitOk;
}

}  // namespace corvane_tool

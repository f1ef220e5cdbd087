#include "explain/RecordsSample.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "value/Utf8.h"

namespace corvane_tool {
namespace {

using corvane::Value;

bool IsBlank(const Value& value) { return value.IsNil() || (value.IsText() && value.Text().empty()); }

// How often each field was seen, and where it was first missed, while the records are read.
class FieldPresence {
 public:
  void Note(const corvane::Hash& record, std::size_t recordNumber, std::size_t line, corvane::Hash& sample) {
    if (recordNumber == 1) firstLine_ = line;
    for (const auto& [name, value] : record) {
      auto [at, added] = index_.try_emplace(name, fields_.size());
      if (added) {
        // Every record before this one lacked the field.
        fields_.push_back({name, recordNumber - 1, recordNumber > 1 ? 1u : 0u, recordNumber > 1 ? firstLine_ : 0});
      }
      // An empty CSV cell says nothing of what its column holds.
      const Value* kept = std::as_const(sample).Find(name);
      if (kept == nullptr || IsBlank(*kept)) sample.Set(name, value);
    }
    for (PartialField& field : fields_) {
      if (record.Has(field.name)) continue;
      if (++field.missing == 1) {
        field.firstMissingRecord = recordNumber;
        field.firstMissingLine = line;
      }
    }
  }

  [[nodiscard]] std::vector<PartialField> Partial() const {
    std::vector<PartialField> partial;
    std::copy_if(fields_.begin(), fields_.end(), std::back_inserter(partial),
                 [](const PartialField& field) { return field.missing > 0; });
    return partial;
  }

 private:
  std::vector<PartialField> fields_;
  std::unordered_map<std::string, std::size_t> index_;
  std::size_t firstLine_ = 0;
};

bool SameFinding(const corvane::Diagnostic& a, const corvane::Diagnostic& b) {
  return a.code == b.code && a.offset == b.offset;
}

std::string MissingMessage(const PartialField& field, std::size_t records, const std::string& errorText) {
  std::string message = "\"" + field.name + "\" is in some records only: " + std::to_string(field.missing) + " of " +
                        std::to_string(records) + (field.missing == 1 ? " records lacks it" : " records lack it") +
                        " (the first: record " + std::to_string(field.firstMissingRecord) + ", line " +
                        std::to_string(field.firstMissingLine) + ")";
  if (!errorText.empty()) message += ", and there the formula answers " + errorText;
  return message;
}

}  // namespace

bool ReadRecordsSample(OpenedRecords& records, const std::string& fileName, RecordsSample& sample,
                       std::string& problem) {
  FieldPresence presence;
  corvane::Hash& fields = *sample.variables.HashRef();
  RecordLines::Line line;
  for (std::size_t number = 1; number <= records.count; ++number) {
    if (!records.lines->Next(line)) {
      problem = records.lines->Failed()
                    ? "cannot read " + fileName + ": read error"
                    : fileName + ": the file changed while it was read (fewer records than counted)";
      return false;
    }
    const JsonParseResult parsed = records.parser->Parse(line.text);
    if (!parsed.ok) {
      problem = fileName + ": " + FaultPlace(line.number, parsed) + ": " + corvane::SanitizeUtf8(parsed.message);
      return false;
    }
    if (parsed.value.IsHash()) presence.Note(*parsed.value.HashRef(), number, line.number, fields);
  }
  sample.records = records.count;
  sample.partial = presence.Partial();
  return true;
}

std::vector<corvane::Diagnostic> MissingFromSomeRecords(corvane::TEvaluadorFormulas& engine, const std::string& formula,
                                                        const Value& variables, const RecordsSample& sample) {
  std::vector<corvane::Diagnostic> found;
  if (sample.partial.empty() || !variables.IsHash()) return found;
  const corvane::LintReport whole = corvane::LintFormula(engine, formula, &variables);
  for (const PartialField& field : sample.partial) {
    Value without = Value(corvane::Hash::Make());
    *without.HashRef() = *variables.HashRef();
    without.HashRef()->Erase(field.name);
    for (corvane::Diagnostic& d : corvane::LintFormula(engine, formula, &without).diagnostics) {
      const bool seenBefore = std::any_of(whole.diagnostics.begin(), whole.diagnostics.end(),
                                          [&d](const corvane::Diagnostic& w) { return SameFinding(w, d); });
      if (d.code != "unknown-name" || seenBefore) continue;
      d.code = "missing-from-some-records";
      d.severity = corvane::Severity::Warning;
      d.message = MissingMessage(field, sample.records, d.errorText);
      found.push_back(std::move(d));
    }
  }
  return found;
}

}  // namespace corvane_tool

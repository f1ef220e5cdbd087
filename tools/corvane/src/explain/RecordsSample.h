// The sample that `explain --records` checks a formula's names against: the fields of the records, each with
// the first value a record gives it, so the engine's lint knows which names exist and which hold dates.
//
//   OpenedRecords opened;                // formats/RecordsFile.h
//   RecordsSample sample;
//   std::string problem;
//   if (!ReadRecordsSample(opened, "records file 'lines.jsonl'", sample, problem)) { ... }
//   for (corvane::Diagnostic& d : MissingFromSomeRecords(engine, formula, variables, sample)) { ... }
//
// The names a formula reads are found by the engine's lint alone: a field present in some records only is
// left out of the sample in turn, and a name the lint then misses is one the formula reads.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "evaluador/Lint.h"
#include "evaluador/TEvaluadorFormulas.h"
#include "formats/RecordsFile.h"
#include "value/Value.h"

namespace corvane_tool {

// A field that some records lack.
struct PartialField {
  std::string name;
  std::size_t missing = 0;             // records without it
  std::size_t firstMissingRecord = 0;  // 1-based
  std::size_t firstMissingLine = 0;    // the line of the file where that record starts
};

struct RecordsSample {
  corvane::Value variables = corvane::Value::NewHash();  // every field, its first value other than nil or ""
  std::size_t records = 0;
  std::vector<PartialField> partial;  // in the order the fields first appear
};

// Reads every record (each is parsed, none kept). False with `problem` (a message without the command's name)
// when a record is malformed or the file cannot be read to its end.
[[nodiscard]] bool ReadRecordsSample(OpenedRecords& records, const std::string& fileName, RecordsSample& sample,
                                     std::string& problem);

// The likely mistakes of reading a field some records lack: one per place where the formula reads one, code
// "missing-from-some-records". `variables` is the whole sample the formula's names were checked against.
[[nodiscard]] std::vector<corvane::Diagnostic> MissingFromSomeRecords(corvane::TEvaluadorFormulas& engine,
                                                                      const std::string& formula,
                                                                      const corvane::Value& variables,
                                                                      const RecordsSample& sample);

}  // namespace corvane_tool

// `corvane eval --records FILE.jsonl`: a report run over sample records.
//
// Each non-blank line of the records file is one detail record, a JSON object mapped as the variables file
// is (a CSV file's records are cut as CsvRecords.h says). One engine serves the whole run, played as
// ReportRun.h says: the records are the detail records, each record gets its place and neighbours in the
// execution state and is the variable hash of its formulas (over the --vars file, when one is given). The
// engine keeps every formula's plan in its cache, so a formula is
// compiled once and evaluated per record.
//
// Output, flushed after every record so that a later failure loses nothing already printed:
//   --json   one line per record: {"record": 1, "results": [<one object of the eval --json contract per formula>]}
//   --csv    a header row (record, then the formulas), then one row per record (CsvValue of each result)
//   else     a readable block per record.
//
// The file is read record by record (RecordLines.h): counted first, then parsed as the run reaches it (record
// i+1 is read before record i is evaluated, since it is i's next record), so a malformed record ends the run
// where it stands, with exit code 2 and its line named. The parsed records stay in memory, as the detail-record
// array holds every record read so far; the file's bytes do not.
#pragma once

#include <iosfwd>
#include <string_view>

#include "eval/EvalEngine.h"
#include "eval/EvalInputs.h"
#include "eval/EvalOptions.h"
#include "formats/CsvRecords.h"
#include "formats/RecordLines.h"

namespace corvane_tool {

// Runs the report over `lines` (the records file, named `recordsName` in messages, already counted) on
// `engine`, which nothing has configured yet; the other input files are already read into `inputs`.
// `count` records remain in `lines` (a CSV header already read), each parsed by `parser`.
[[nodiscard]] int RunRecords(const EvalOptions& options, const EvalInputs& inputs, std::string_view recordsName,
                             RecordLines& lines, std::size_t count, RecordParser& parser, EvalEngine& engine,
                             std::ostream& out, std::ostream& err);

}  // namespace corvane_tool

// `explain --records`: names checked against the fields of sample records, read as `eval --records` reads them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/ExitCodes.h"
#include "tools/ToolTestSupport.h"

namespace corvane_tool {
namespace {

using namespace tool_test;

// The codes of the likely mistakes, with their columns: "unknown-name 1:11; ".
std::string MistakeCodes(const nlohmann::ordered_json& explained) {
  std::string codes;
  for (const auto& m : explained["mistakes"]) {
    codes += m["code"].get<std::string>() + " " + std::to_string(m["line"].get<int>()) + ":" +
             std::to_string(m["column"].get<int>()) + "; ";
  }
  return codes;
}

const char* const kLines =
    "{\"LIN.QTY\": 2, \"FECHA\": {\"$date\": \"2026-01-02\"}}\n"
    "\n"
    "{\"LIN.QTY\": 3, \"LIN.DISC\": 5, \"FECHA\": {\"$date\": \"2026-01-03\"}}\n"
    "{\"LIN.QTY\": 1, \"LIN.DISC\": 5}\n";

const char* const kCsv = "QTY;FECHA;NAME\n;01/02/2026;a\n2;;b\n";

TEST(ExplainRecords, NamesAndDatesAreCheckedAgainstTheRecordsFields) {
  const std::string lines = WriteTempFile("explain-records.jsonl", kLines);
  const std::string csv = WriteTempFile("explain-records.csv", kCsv);
  const std::vector<std::string> csvDates{"--records", csv, "--date-columns", "FECHA", "--date-format", "dd/mm/yyyy"};
  struct Case {
    std::vector<std::string> options;
    const char* formula;
    const char* codes;  // the likely mistakes, "" for none
  };
  const Case cases[] = {
      {{"--records", lines}, "LIN.QTY * 2", ""},
      {{"--records", lines}, "LIN.QTI * 2", "unknown-name 1:1; "},
      {{"--records", lines}, "AddDays(FECHA, 3)", "missing-from-some-records 1:9; "},
      // A date in some records is a date to the lint, and the records without it are named.
      {{"--records", lines}, "FECHA + 30", "date-arithmetic 1:1; missing-from-some-records 1:1; "},
      {{"--records", lines}, "LIN.QTY * LIN.DISC", "missing-from-some-records 1:11; "},
      // The sample variables fill what the records lack, as in a report run.
      {{"--records", lines, "--vars", "-"}, "LIN.QTY * LIN.DISC", ""},
      // CSV: every record has the header's fields; the date columns hold dates, the empty cells no kind.
      {csvDates, "FECHA - QTY", "date-arithmetic 1:1; "},
      {csvDates, "NAMEX", "unknown-name 1:1; "},
      {{"--records", csv}, "FECHA - QTY", ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"explain", "--json"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {"--", c.formula});
    SCOPED_TRACE(testing::PrintToString(args));
    const Outcome run = RunCli(args, R"({"LIN.DISC": 0})");
    EXPECT_EQ(run.code, *c.codes == '\0' ? kExitOk : kExitMistakes) << run.err;
    EXPECT_EQ(MistakeCodes(nlohmann::ordered_json::parse(run.out)), c.codes);
  }
}

TEST(ExplainRecords, FieldsSomeRecordsLackAreCountedAndPlaced) {
  const std::string lines = WriteTempFile("explain-partial.jsonl", kLines);
  const Outcome run = RunCli({"explain", "--records", lines, "LIN.QTY * LIN.DISC + FECHA"});
  EXPECT_EQ(run.code, kExitMistakes);
  EXPECT_EQ(run.out.rfind("Records: 3 in records file '" + lines +
                              "', 3 fields; in some records only: FECHA (1 record lacks it), LIN.DISC (1 record "
                              "lacks it)\n\nFormula: ",
                          0),
            0u)
      << run.out;
  EXPECT_NE(run.out.find("  1:11: \"LIN.DISC\" is in some records only: 1 of 3 records lacks it (the first: record 1, "
                         "line 1), and there the formula answers [Variable no encontrada: LIN.DISC]\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("  1:22: \"FECHA\" is in some records only: 1 of 3 records lacks it (the first: record 3, "
                         "line 4)"),
            std::string::npos)
      << run.out;
}

TEST(ExplainRecords, RecordsFileProblemsAreUsageErrors) {
  const std::string bad = WriteTempFile("explain-bad.jsonl", "{\"A\": 1}\n{bad\n");
  const std::string empty = WriteTempFile("explain-empty.csv", "A,B\n");
  const std::string csv = WriteTempFile("explain-as-lines.csv", kCsv);
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"explain", "--records", bad, "A"}, "corvane explain: records file '" + bad + "': line 2, column 2: "},
      {{"explain", "--records", empty, "A"},
       "corvane explain: records file '" + empty +
           "' holds no records (it is empty or has only blank lines or a header)\n"},
      {{"explain", "--records", "/nonexistent/r.jsonl", "A"},
       "corvane explain: cannot read records file '/nonexistent/r.jsonl': "},
      {{"explain", "--records", "-", "--vars", "-", "A"},
       "corvane explain: only one of --vars, --records and --template may read the standard input ('-')\n"},
      // The records format chosen is the one read, whatever the file's name.
      {{"explain", "--records", csv, "--records-format", "jsonl", "A"},
       "corvane explain: records file '" + csv + "': line 1, column 1: "},
      {{"explain", "--records", bad, "--records-format", "xml", "A"},
       "corvane explain: --records-format is jsonl or csv\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const Outcome run = RunCli(c.args);
    EXPECT_EQ(run.code, kExitUsage);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
  }
}

}  // namespace
}  // namespace corvane_tool

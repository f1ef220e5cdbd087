#include "eval/RecordsRun.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "cli/ExitCodes.h"
#include "cli/ProgressBar.h"
#include "eval/EvalCommand.h"
#include "formats/RecordLines.h"
#include "platform/ConsoleErrorBlock.h"
#include "tools/ToolTestSupport.h"

namespace corvane_tool {
namespace {

using namespace tool_test;

const char* const kInvoiceLines = R"({"LINEAS.IMPORTE": 10, "LINEAS.CODCLI": "C001"})"
                                  "\n"
                                  R"({"LINEAS.IMPORTE": 20, "LINEAS.CODCLI": "C001"})"
                                  "\r\n\n"  // a CR LF line end and a blank line, which is no record
                                  R"({"LINEAS.IMPORTE": 30.5, "LINEAS.CODCLI": "C002"})"
                                  "\n";

TEST(RecordsRun, PlaysTheReportOverTheRecords) {
  const std::string records = WriteTempFile("records.jsonl", kInvoiceLines);
  const std::string opts = WriteTempFile("records_options.json", R"({"cProjectPath": "/reports"})");
  const std::string state = WriteTempFile("records_state.json", R"({"nPaginaActual": 2, "nIndiceRegistro": 99})");
  const std::string vars = WriteTempFile("records_vars.json", R"({"EMPRESA": "Vesmora", "LINEAS.IMPORTE": -1})");
  const Outcome run = RunCli({"eval",
                              "--json",
                              "--records",
                              records,
                              "--options",
                              opts,
                              "--state",
                              state,
                              "--vars",
                              vars,
                              "Recno()",
                              "Reccount()",
                              "Sum(LINEAS.IMPORTE)",
                              "Previous(LINEAS.CODCLI)",
                              "Next(LINEAS.IMPORTE)",
                              "GroupChanged(LINEAS.CODCLI)",
                              "IsLastRecord()",
                              "Page()",
                              "ProjectPath()",
                              "EMPRESA + LINEAS.CODCLI"});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const auto lines = JsonLines(run.out);
  ASSERT_EQ(lines.size(), 3u);
  struct Expected {
    int recno;
    double sum;
    nlohmann::ordered_json previous, next;
    bool groupChanged, last;
    std::string text;
  };
  const Expected expected[] = {
      {1, 10, nullptr, 20, true, false, "VesmoraC001"},
      {2, 30, "C001", 30.5, false, false, "VesmoraC001"},
      {3, 60.5, "C001", nullptr, true, true, "VesmoraC002"},
  };
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const auto& line = lines[std::size_t(i)];
    EXPECT_EQ(line["record"], i + 1);
    const auto& r = line["results"];
    ASSERT_EQ(r.size(), 10u);
    EXPECT_EQ(r[0]["formula"], "Recno()");
    EXPECT_EQ(r[0]["value"], expected[i].recno);
    EXPECT_EQ(r[1]["value"], 3);
    EXPECT_EQ(r[2]["value"], expected[i].sum);
    EXPECT_EQ(r[3]["value"], expected[i].previous);
    EXPECT_EQ(r[4]["value"], expected[i].next);
    EXPECT_EQ(r[5]["value"], expected[i].groupChanged);
    EXPECT_EQ(r[6]["value"], expected[i].last);
    EXPECT_EQ(r[7]["value"], 2);  // the state file's page survives; its record index does not
    EXPECT_EQ(r[8]["value"], "/reports/");
    EXPECT_EQ(r[9]["value"], expected[i].text);  // the record's value wins over the --vars one
  }
}

TEST(RecordsRun, ReadableBlocksPerRecord) {
  const Outcome run = RunCli({"eval", "--records", "-", "Recno()", "NOPE"}, "{\"A\": 1}\n{\"A\": 2}\n");
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out,
            "record 1 of 2 (line 1)\n"
            "  Recno() => number 1\n"
            "  NOPE => text \"[Variable no encontrada: NOPE]\"; last error: [Variable no encontrada: NOPE]; hint: "
            "\"NOPE\" is not among the variables (names match exactly, then ignoring case and outer blanks)\n"
            "record 2 of 2 (line 2)\n"
            // Each result reports its own error only: NOPE's does not reach the next record's Recno().
            "  Recno() => number 2\n"
            "  NOPE => text \"[Variable no encontrada: NOPE]\"; last error: [Variable no encontrada: NOPE]; hint: "
            "\"NOPE\" is not among the variables (names match exactly, then ignoring case and outer blanks)\n");
}

TEST(RecordsRun, MalformedLineStopsTheRunKeepingEarlierRecords) {
  struct Case {
    const char* input;
    std::string printed;  // every record before the malformed line is printed
    const char* message;
  };
  const Case cases[] = {
      {"{\"A\": 1}\n{\"A\": 2}\n\n{\"A\": \n{\"A\": 4}\n", "1\n2\n",
       "corvane eval: records file (standard input): line 4, column 7: syntax error while parsing value - unexpected "
       "end "
       "of input; expected '[', '{', or a literal\n"},
      {"[1]\n", "",
       "corvane eval: records file (standard input): line 1, column 1: expected a JSON object of names "
       "and values at top level\n"},
      {"{\"A\": 1}\n{\"A\": 2} x\n", "1\n",
       "corvane eval: records file (standard input): line 2, column 10: syntax error while parsing value - invalid "
       "literal\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const Outcome run = RunCli({"eval", "--records", "-", "A"}, c.input);
    EXPECT_EQ(run.code, 2);
    std::string values;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("  A => number ", 0) == 0) values += line.substr(14) + "\n";
    }
    EXPECT_EQ(values, c.printed);
    EXPECT_EQ(run.err, c.message);
  }
}

TEST(RecordsRun, RecordsFileWithoutRecordsSaysSo) {
  for (const char* input : {"", "\n  \r\n"}) {
    const Outcome run = RunCli({"eval", "--records", "-", "A"}, input);
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "corvane eval: records file (standard input) holds no records (it is empty or has only blank lines)\n");
  }
}

TEST(RecordsRun, StrictNamesTheRecordsOfFailedResults) {
  const Outcome run = RunCli({"eval", "--strict", "--records", "-", "Recno()", "DISCOUNT"},
                             "{\"DISCOUNT\": 1}\n\n{\"A\": 2}\n{\"A\": 3}\n");
  EXPECT_EQ(run.code, kExitErrorResults);
  EXPECT_EQ(run.err,
            "corvane eval: --strict: 2 evaluations failed:\n"
            "  record 2 (line 3): DISCOUNT => [Variable no encontrada: DISCOUNT]\n"
            "  record 3 (line 4): DISCOUNT => [Variable no encontrada: DISCOUNT]\n");
}

// A template whose results look fine but recorded errors: --strict names the field, the record and its line.
TEST(RecordsRun, StrictFailsOnRecordedErrorsNamingTheField) {
  const std::string templ =
      WriteTempFile("strict.template.json",
                    R"j({"Client": "\"Client: \" + FAC.NAM", "Size": "IF(LIN.QTTY > 5, \"big\", \"small\")"})j");
  const Outcome run = RunCli({"eval", "--strict", "--template", templ, "--records", "-"},
                             "{\"FAC.NAME\": \"Vesmora\", \"LIN.QTY\": 9}\n");
  EXPECT_EQ(run.code, kExitErrorResults);
  EXPECT_EQ(run.err,
            "corvane eval: --strict: 2 evaluations failed:\n"
            "  record 1 (line 1), field \"Client\": \"Client: \" + FAC.NAM => [Variable no encontrada: FAC.NAM]\n"
            "  record 1 (line 1), field \"Size\": IF(LIN.QTTY > 5, \"big\", \"small\") => "
            "[Variable no encontrada: LIN.QTTY]\n");
  // Each result says why, with the lint's hint.
  EXPECT_NE(run.out.find("did you mean FAC.NAME?"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("did you mean LIN.QTY?"), std::string::npos) << run.out;
}

// A stream that cannot be rewound, as a pipe on the standard input.
class PipeBuffer : public std::streambuf {
 public:
  explicit PipeBuffer(std::string bytes) : bytes_(std::move(bytes)) {
    setg(bytes_.data(), bytes_.data(), bytes_.data() + bytes_.size());
  }

 private:
  std::string bytes_;
};

struct ReadLines {
  std::size_t count = 0;
  std::vector<std::pair<std::size_t, std::string>> lines;
};

ReadLines ReadAllLines(std::istream& in) {
  std::string problem;
  std::unique_ptr<RecordLines> records = RecordLines::Open("-", in, problem);
  EXPECT_NE(records, nullptr) << problem;
  ReadLines read;
  if (records == nullptr) return read;
  read.count = records->count();
  for (RecordLines::Line line; records->Next(line);) read.lines.emplace_back(line.number, std::string(line.text));
  EXPECT_FALSE(records->Failed());
  return read;
}

TEST(RecordLines, StreamsNonBlankLinesWithTheirNumbers) {
  // A line longer than one read chunk whose CR LF straddles two chunks, and one that ends exactly at a chunk.
  const std::string longLine(RecordLines::kChunkBytes - 1, 'x');
  const std::string chunkLine(RecordLines::kChunkBytes - 3, 'y');
  struct Case {
    std::string input;
    std::vector<std::pair<std::size_t, std::string>> lines;
  };
  const Case cases[] = {
      {"", {}},
      {"a", {{1, "a"}}},                       // the last line without a line end
      {"a\r\nb\r\n", {{1, "a"}, {2, "b"}}},    // CR LF line ends
      {"\n \t\r\n\r\na\n\n", {{4, "a"}}},      // blank lines keep their numbers
      {"a\r\r\nb\r", {{1, "a\r"}, {2, "b"}}},  // only the last CR goes
      {longLine + "\r\n" + longLine + longLine + "\nz", {{1, longLine}, {2, longLine + longLine}, {3, "z"}}},
      {"a\n" + chunkLine + "\nb", {{1, "a"}, {2, chunkLine}, {3, "b"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input.substr(0, 40));
    std::istringstream rewindable(c.input);
    PipeBuffer pipe(c.input);
    std::istream piped(&pipe);
    for (std::istream* in : {static_cast<std::istream*>(&rewindable), &piped}) {
      const ReadLines read = ReadAllLines(*in);
      EXPECT_EQ(read.count, c.lines.size());
      EXPECT_EQ(read.lines, c.lines);
    }
  }
}

TEST(RecordsRun, StreamsAFileWithCrLfBlankLinesAndNoFinalLineEnd) {
  const std::string records = WriteTempFile("records_crlf.jsonl", "\r\n{\"A\": 1}\r\n  \r\n{\"A\": 2}\r\n{\"A\": 3}");
  const Outcome run = RunCli({"eval", "--records", records, "A"});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out,
            "record 1 of 3 (line 2)\n  A => number 1\n"
            "record 2 of 3 (line 4)\n  A => number 2\n"
            "record 3 of 3 (line 5)\n  A => number 3\n");

  const std::string malformed =
      WriteTempFile("records_bad.jsonl", "{\"A\": 1}\r\n\r\n{\"A\": 2}\r\n{\"A\": 3}\r\n{\"A\": é}");
  const Outcome bad = RunCli({"eval", "--records", malformed, "A"});
  EXPECT_EQ(bad.code, 2);
  EXPECT_EQ(bad.out,
            "record 1 of 4 (line 1)\n  A => number 1\nrecord 2 of 4 (line 3)\n  A => number 2\n"
            "record 3 of 4 (line 4)\n  A => number 3\n");
  EXPECT_EQ(bad.err, "corvane eval: records file '" + malformed +
                         "': line 5, column 7: syntax error while parsing value - invalid literal\n");
}

TEST(RecordsRun, ReadsAStandardInputThatCannotBeRewound) {
  EvalOptions options;
  options.recordsFile = "-";
  options.json = true;
  options.formulas = {"Recno()", "Reccount()", "Next(A)"};
  PipeBuffer pipe("{\"A\": 1}\n\n{\"A\": 2}");
  std::istream in(&pipe);
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(RunEval(options, in, out, err), 0) << err.str();
  const auto lines = JsonLines(out.str());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["results"][1]["value"], 2);
  EXPECT_EQ(lines[0]["results"][2]["value"], 2);
  EXPECT_EQ(lines[1]["results"][0]["value"], 2);
  EXPECT_EQ(lines[1]["results"][2]["value"], nullptr);
}

TEST(RecordsRun, UnreadableRecordsFile) {
  const Outcome missing = RunCli({"eval", "--records", "/nonexistent/records.jsonl", "A"});
  EXPECT_EQ(missing.code, 2);
  EXPECT_EQ(missing.err,
            "corvane eval: cannot read records file '/nonexistent/records.jsonl': No such file or directory\n");
  const Outcome directory = RunCli({"eval", "--records", ::testing::TempDir(), "A"});
  EXPECT_EQ(directory.code, 2);
  EXPECT_EQ(directory.err, "corvane eval: cannot read records file '" + ::testing::TempDir() + "': is a directory\n");
}

TEST(RecordsRun, RuntimeErrorKeepsEarlierRecordsAndExitsOne) {
  // The last record has no next record, so Next() answers nil there and the ordering comparison of two nils
  // raises.
  const Outcome run = RunCli({"eval", "--json", "--records", "-", "Next(X) > NULL"}, "{\"X\": 1}\n{\"X\": 2}\n");
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(JsonLines(run.out).size(), 1u);
  EXPECT_EQ(run.err, corvane::ConsoleErrorBlock(corvane::RuntimeError("BASE", 1075, "Argument error", ">")));
}

TEST(RecordsRun, HelpSaysWhatEachRecordCosts) {
  const Outcome help = RunCli({"eval", "--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("--records"), std::string::npos);
  EXPECT_NE(help.out.find("bytes per record of 10 fields"), std::string::npos);
}

TEST(ProgressBar, DrawsOnlyWhenEnabledAndAfterTheDelay) {
  const auto start = ProgressBar::Clock::now();
  std::ostringstream quiet;
  {
    ProgressBar bar(quiet, /*enabled=*/false, 10);
    bar.Update(5, start + std::chrono::seconds(5));
  }
  EXPECT_EQ(quiet.str(), "");

  std::ostringstream shown;
  {
    ProgressBar bar(shown, /*enabled=*/true, 10);
    bar.Update(1, start);  // too early: nothing
    EXPECT_EQ(shown.str(), "");
    bar.Update(5, start + std::chrono::seconds(1));
    EXPECT_NE(shown.str().find("] 5/10 records"), std::string::npos);
    const std::size_t drawn = shown.str().size();
    bar.Update(6, start + std::chrono::milliseconds(1010));  // within the redraw interval: nothing
    EXPECT_EQ(shown.str().size(), drawn);
  }
  EXPECT_TRUE(shown.str().ends_with("\r\x1b[K"));  // erased at the end
}

}  // namespace
}  // namespace corvane_tool

#include "CsvRecords.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "JsonOutput.h"
#include "ToolTestSupport.h"

namespace corvane_tool {
namespace {

using namespace tool_test;

TEST(CsvRecords, CellsBecomeNumbersDatesOrTexts) {
  JsonParseResult problem;
  auto parser = CsvRecordParser::FromHeader("\xEF\xBB\xBFN,D,T", {"D"}, problem);
  ASSERT_NE(parser, nullptr) << problem.message;
  struct Case {
    const char* line;
    const char* json;      // the record as JSON
    int decimals;          // of N
  };
  const Case cases[] = {
      {"1000.00,2026-03-04,abc", R"({"N":1000,"D":"2026-03-04","T":"abc"})", 2},
      {"-12,,\"a,\"\"b\"\"\"", R"({"N":-12,"D":"","T":"a,\"b\""})", 0},
      // Not numbers: a leading zero, a quoted cell, blanks, a decimal comma, an exponent.
      {"0012,,1", R"({"N":"0012","D":"","T":1})", -1},
      {"\"5\",,x", R"({"N":"5","D":"","T":"x"})", -1},
      {" 5,,x", R"({"N":" 5","D":"","T":"x"})", -1},
      {"1e3,,\"1,5\"", R"({"N":"1e3","D":"","T":"1,5"})", -1},
      {",,", R"({"N":"","D":"","T":""})", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const JsonParseResult r = parser->Parse(c.line);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(ValueToJson(r.value), c.json);
    if (c.decimals >= 0) {
      EXPECT_EQ(r.value.HashRef()->Find("N")->Decimals(), c.decimals);
    }
  }
}

TEST(CsvRecords, FaultsAreNamedWithTheirColumn) {
  JsonParseResult problem;
  auto parser = CsvRecordParser::FromHeader("A,D", {"D"}, problem);
  ASSERT_NE(parser, nullptr);
  struct Case {
    const char* line;
    std::size_t column;
    const char* message;
  };
  const Case cases[] = {
      {"1,2,3", 1, "3 cells, but the header names 2"},
      {"1", 1, "1 cell, but the header names 2"},
      {"\"ab,2026-01-01", 1, "not closed on its line"},
      {"\"a\"b,2026-01-01", 4, "expected ',' after the closing quote"},
      {"a\"b,2026-01-01", 2, "a quote inside an unquoted cell"},
      {"\"x,y\",2026-02-30", 7, "column \"D\": expected a date as YYYY-MM-DD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const JsonParseResult r = parser->Parse(c.line);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.column, c.column);
    EXPECT_NE(r.message.find(c.message), std::string::npos) << r.message;
  }
  for (const auto& [header, dates, message] :
       {std::tuple<const char*, std::vector<std::string>, const char*>{"A,,B", {}, "header cell 2 names no variable"},
        {"A,B,A", {}, "names \"A\" twice"},
        {"A,B", {"C"}, "--date-columns names \"C\", which the header lacks"}}) {
    SCOPED_TRACE(header);
    EXPECT_EQ(CsvRecordParser::FromHeader(header, dates, problem), nullptr);
    EXPECT_NE(problem.message.find(message), std::string::npos) << problem.message;
  }
}

TEST(CsvRecords, ReportRunOverCsvWithCsvOutput) {
  const std::string records = WriteTempFile("records.csv",
                                            "CUST,QTY,PRICE,DAY\r\n"
                                            "C001,3,10.50,2026-03-04\r\n"
                                            "\r\n"
                                            "C002,2,1000.00,\r\n");
  const Outcome run = RunCli({"eval", "--csv", "--records", records, "--date-columns", "DAY", "QTY * PRICE",
                              "GroupChanged(CUST)", "DAY", "Sum(QTY)", "NOPE", "CUST + \",\""});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out,
            "record,QTY * PRICE,GroupChanged(CUST),DAY,Sum(QTY),NOPE,\"CUST + \"\",\"\"\"\n"
            "1,31.50,true,2026-03-04,3,[Variable no encontrada: NOPE],\"C001,\"\n"
            "2,2000,true,,5,[Variable no encontrada: NOPE],\"C002,\"\n");

  const Outcome single = RunCli({"eval", "--csv", "1 + 1", "\"a\""});
  EXPECT_EQ(single.out, "1 + 1,\"\"\"a\"\"\"\n2,a\n");

  const Outcome headerOnly = RunCli({"eval", "--records", "-", "--records-format", "csv", "A"}, "A,B\n");
  EXPECT_EQ(headerOnly.code, 2);
  EXPECT_EQ(headerOnly.err, "corvane eval: records file (standard input) holds no records (it is empty or has only "
                            "blank lines or a header)\n");
  const Outcome both = RunCli({"eval", "--csv", "--json", "A"});
  EXPECT_EQ(both.code, 2);
}

}  // namespace
}  // namespace corvane_tool

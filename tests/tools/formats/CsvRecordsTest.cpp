#include "formats/CsvRecords.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "formats/JsonOutput.h"
#include "formats/RecordLines.h"
#include "tools/ToolTestSupport.h"
#include "workbench/WorkbenchApi.h"

namespace corvane_tool {
namespace {

// The record a line becomes, as JSON, and the decimals of one of its numbers (none asked when negative).
void ExpectRecord(RecordParser& parser, const std::string& line, const std::string& json, const char* field,
                  int decimals) {
  const JsonParseResult r = parser.Parse(line);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(ValueToJson(r.value), json);
  if (decimals >= 0) {
    EXPECT_EQ(r.value.HashRef()->Find(field)->Decimals(), decimals);
  }
}

using namespace tool_test;

TEST(CsvRecords, CellsBecomeNumbersDatesOrTexts) {
  JsonParseResult problem;
  auto parser = CsvRecordParser::FromHeader("\xEF\xBB\xBFN,D,T", {"D"}, problem);
  ASSERT_NE(parser, nullptr) << problem.message;
  struct Case {
    const char* line;
    const char* json;  // the record as JSON
    int decimals;      // of N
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
    ExpectRecord(*parser, c.line, c.json, "N", c.decimals);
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
      {"\"ab,2026-01-01", 1, "this quoted cell is never closed"},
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

// A header of 100,000 columns is read in linear time (it took seconds when each name was sought among the
// earlier ones), and a repeated name is found however far apart the two are.
TEST(CsvRecords, WideHeadersAreReadWhole) {
  std::string header;
  for (int i = 0; i < 100'000; ++i) header += (i == 0 ? "C" : ",C") + std::to_string(i);
  JsonParseResult problem;
  auto parser = CsvRecordParser::FromHeader(header, {"C99999"}, problem);
  ASSERT_NE(parser, nullptr) << problem.message;
  EXPECT_EQ(CsvRecordParser::FromHeader(header + ",C0", {}, problem), nullptr);
  EXPECT_NE(problem.message.find("names \"C0\" twice"), std::string::npos) << problem.message;
}

CsvFormat Format(char delimiter, bool decimalComma = false, std::string dateFormat = "") {
  return {delimiter, decimalComma, std::move(dateFormat)};
}

// Every cell of the line, read under the format, as the record's JSON and the first cell's decimal count.
TEST(CsvRecords, CellsReadUnderTheChosenDelimiterAndDecimalSeparator) {
  const CsvFormat comma = Format(',');
  const CsvFormat semicolon = Format(';');
  const CsvFormat decimalComma = Format(';', true);
  const CsvFormat quotedDecimalComma = Format(',', true);
  struct Case {
    const CsvFormat& format;
    const char* line;
    const char* json;
    int decimals;  // of the first cell, when a number
  };
  const Case cases[] = {
      {semicolon, "1000.00;x", R"({"A":1000,"B":"x"})", 2},
      {semicolon, "1,5;a,b", R"({"A":"1,5","B":"a,b"})", -1},  // a decimal comma without the option: a text
      {semicolon, "1.234,56;\"0012\"", R"({"A":"1.234,56","B":"0012"})", -1},
      {decimalComma, "0,45;-1.234.567,5", R"({"A":0.45,"B":-1234567.5})", 2},
      {decimalComma, "1.234,56;1234,50", R"({"A":1234.56,"B":1234.5})", 2},
      {decimalComma, "1.234;12", R"({"A":1234,"B":12})", 0},
      {decimalComma, "-0,5;0", R"({"A":-0.5,"B":0})", 1},
      // Not numbers with a decimal comma: a decimal point, bad groups, leading zeros, stray separators.
      {decimalComma, "12.5;1.23,4", R"({"A":"12.5","B":"1.23,4"})", -1},
      {decimalComma, "0012;12.3456", R"({"A":"0012","B":"12.3456"})", -1},
      {decimalComma, ",5;5,", R"({"A":",5","B":"5,"})", -1},
      {decimalComma, "0.123,4;1,5e3", R"({"A":"0.123,4","B":"1,5e3"})", -1},
      // A quoted cell is a number only with a decimal comma, and only when it holds its comma.
      {decimalComma, "\"0,45\";\"1.234\"", R"({"A":0.45,"B":"1.234"})", 2},
      {quotedDecimalComma, "\"0,45\",\"1.234,5\"", R"({"A":0.45,"B":1234.5})", 2},
      {comma, "\"0,45\",1.5", R"({"A":"0,45","B":1.5})", -1},
      {Format('\t'), "1.5\t\"a\tb\"", R"({"A":1.5,"B":"a\tb"})", 1},
      {Format('|'), "x|1", R"({"A":"x","B":1})", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    JsonParseResult problem;
    const std::string header = std::string("A") + (c.format.delimiter) + "B";
    auto parser = CsvRecordParser::FromHeader(header, {}, problem, c.format);
    ASSERT_NE(parser, nullptr) << problem.message;
    ExpectRecord(*parser, c.line, c.json, "A", c.decimals);
  }
}

TEST(CsvRecords, SemicolonIsDetectedFromTheHeaderAndSaidSo) {
  struct Case {
    const char* header;
    char chosen;
    std::size_t columns;
    bool noticed;
  };
  const Case cases[] = {
      {"A;B;C", 0, 3, true},  {"\"x,y\";B", 0, 2, true},  // a comma inside quotes is no delimiter
      {"A;B,C", 0, 2, false}, {"\"A;B\",C", 0, 2, false},
      {"A", 0, 1, false},     {"A;B", ',', 1, false},  // a chosen delimiter is kept
      {"A;B", ';', 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    std::vector<std::string> notices;
    JsonParseResult problem;
    auto parser = CsvRecordParser::FromHeader(
        c.header, {}, problem, Format(c.chosen),
        {"records file 'x.csv'", [&notices](const std::string& notice) { notices.push_back(notice); }});
    ASSERT_NE(parser, nullptr) << problem.message;
    const JsonParseResult r = parser->Parse(std::string(c.columns - 1, parser->delimiter()));
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.value.HashRef()->size(), c.columns);
    EXPECT_EQ(notices, c.noticed ? std::vector<std::string>{"reading records file 'x.csv' as ';'-separated (detected "
                                                            "from the header); use --delimiter to choose"}
                                 : std::vector<std::string>{});
  }
}

// A text that looks like a number written another way is said once per column, with the option that reads it.
TEST(CsvRecords, LookAlikeNumbersAreSaidOncePerColumn) {
  const auto noticesOf = [](const CsvFormat& format, const std::vector<std::string>& lines) {
    std::vector<std::string> notices;
    JsonParseResult problem;
    auto parser = CsvRecordParser::FromHeader("P;Q;R", {}, problem, format,
                                              {"f.csv", [&notices](const std::string& n) { notices.push_back(n); }});
    for (const std::string& line : lines) EXPECT_TRUE(parser->Parse(line).ok) << line;
    return notices;
  };
  EXPECT_EQ(noticesOf(Format(';'), {"0,45;1e5;x", "1,5;2E-3;\"0,7\"", "3;\"1e5\";1.234,5"}),
            (std::vector<std::string>{
                "f.csv: column \"P\": cells such as \"0,45\" look like numbers written with a decimal comma; they "
                "are read as texts (--decimal-comma reads them as numbers)",
                "f.csv: column \"Q\": cells such as \"1e5\" look like numbers in exponent notation, which CSV cells "
                "are not read as; they are read as texts",
                "f.csv: column \"R\": cells such as \"0,7\" look like numbers written with a decimal comma; they "
                "are read as texts (--decimal-comma reads them as numbers)"}));
  EXPECT_EQ(noticesOf(Format(';', true), {"0,45;12.5;\"12.5\"", "1.234,5;x;1"}),
            (std::vector<std::string>{"f.csv: column \"Q\": cells such as \"12.5\" look like numbers written with a "
                                      "decimal point, but --decimal-comma is in force; they are read as texts"}));
  EXPECT_TRUE(noticesOf(Format(';'), {"1.5;x;\"12\"", "a,b;1e;-"}).empty());
}

TEST(CsvRecords, DateColumnsReadInTheChosenFormat) {
  struct Case {
    const char* format;
    const char* cell;
    const char* date;  // as JSON, or nullptr when the cell is refused
  };
  const Case cases[] = {
      {"", "2026-06-29", "\"2026-06-29\""},
      {"dd/mm/yyyy", "29/06/2026", "\"2026-06-29\""},
      {"DD/MM/YYYY", " 01/02/2026 ", "\"2026-02-01\""},
      {"mm/dd/yyyy", "06/29/2026", "\"2026-06-29\""},
      {"dd.mm.yyyy", "29.06.2026", "\"2026-06-29\""},
      {"d/m/yyyy", "1/2/2026", "\"2026-02-01\""},
      {"d/m/yyyy", "01/12/2026", "\"2026-12-01\""},
      {"ddmmyyyy", "29062026", "\"2026-06-29\""},
      {"dd/mm/yyyy", "", "\"\""},
      {"dd/mm/yyyy", "2026-06-29", nullptr},
      {"dd/mm/yyyy", "29/6/2026", nullptr},
      {"dd/mm/yyyy", "31/02/2026", nullptr},
      {"mm/dd/yyyy", "29/06/2026", nullptr},
      {"d/m/yyyy", "1/123/2026", nullptr},
      {"dd/mm/yyyy", "29/06/2026x", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " " + c.cell);
    JsonParseResult problem;
    auto parser = CsvRecordParser::FromHeader("N;D", {"D"}, problem, Format(';', false, c.format));
    ASSERT_NE(parser, nullptr) << problem.message;
    const JsonParseResult r = parser->Parse(std::string("x;") + c.cell);
    if (c.date == nullptr) {
      ASSERT_FALSE(r.ok);
      EXPECT_EQ(r.column, 3u);
      EXPECT_EQ(r.message, std::string("column \"D\": expected a date as ") + c.format + ", or an empty cell");
    } else {
      ASSERT_TRUE(r.ok) << r.message;
      EXPECT_EQ(ValueToJson(*r.value.HashRef()->Find("D")), c.date);
    }
  }
  for (const char* format : {"dd/mm/yy", "dd/dd/yyyy", "dd/mm", "dmyyyy", "yyyy-mm-ddT", "q"}) {
    SCOPED_TRACE(format);
    DateFormat parsed;
    std::string why;
    EXPECT_FALSE(DateFormat::Parse(format, parsed, why));
    JsonParseResult problem;
    EXPECT_EQ(CsvRecordParser::FromHeader("D", {"D"}, problem, Format(',', false, format)), nullptr);
    EXPECT_NE(problem.message.find("--date-format"), std::string::npos) << problem.message;
  }
}

// A cell that a number cannot hold as written is an error at its column, never infinity, 0 or a nearby number.
TEST(CsvRecords, NumbersNotHeldAsWrittenAreRefusedAtTheirColumn) {
  struct Case {
    bool decimalComma;
    std::string line;
    std::size_t column;
    std::string message;
  };
  const Case cases[] = {
      {false, "x;1" + std::string(399, '0'), 3,
       "column \"B\": the number 100000000000000000000000... (400 characters) "
       "is too large for a number"},
      {false, "\"a;b\";-0." + std::string(400, '0') + "1", 7, "is too close to 0 to be held as written"},
      {false, "x;1234567890123456789", 3,
       "column \"B\": the number 1234567890123456789 has 19 significant digits, more than a number keeps (15, some "
       "numbers 16 or 17), so it cannot be read as written: it would be read as 1234567890123456768"},
      {true, "x;1.234.567.890.123.456.789,5", 3, "the number 1.234.567.890.123.456.789,5 has 20 significant digits"},
      {true, "x;\"0,12345678901234567891\"", 3, "has 20 significant digits"},
      {false, "x;0." + std::string(2'000'000, '0'), 3, "has 2000000 decimals, more than a number may carry"},
      {true, "x;1," + std::string(341, '0'), 3, "has 341 decimals"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    JsonParseResult problem;
    auto parser = CsvRecordParser::FromHeader("A;B", {}, problem, Format(';', c.decimalComma));
    ASSERT_NE(parser, nullptr);
    const JsonParseResult r = parser->Parse(c.line);
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.column, c.column);
    EXPECT_NE(r.message.find(c.message), std::string::npos) << r.message;
  }
  // Up to what a number keeps, digits are read as written.
  JsonParseResult problem;
  auto parser = CsvRecordParser::FromHeader("A;B", {}, problem, Format(';'));
  const JsonParseResult r = parser->Parse("123456789012345.5;9007199254740992");
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(ValueToJson(r.value), R"({"A":123456789012345.5,"B":9007199254740992})");
  const JsonParseResult mostDecimals = parser->Parse("1." + std::string(340, '0') + ";0");
  ASSERT_TRUE(mostDecimals.ok) << mostDecimals.message;
  EXPECT_EQ(mostDecimals.value.HashRef()->Find("A")->Decimals(), 340);
}

// A spreadsheet's ';'-separated export with decimal commas and day-first dates.
TEST(CsvRecords, ReportRunOverASpreadsheetExportWithDecimalCommas) {
  const std::string records = WriteTempFile("pedido.csv",
                                            "CANTIDAD;PRECIO;FECHA\r\n"
                                            "3;0,45;29/06/2026\r\n"
                                            "2;1.234,50;01/07/2026\r\n");
  const Outcome run = RunCli({"eval", "--csv", "--records", records, "--decimal-comma", "--date-columns", "FECHA",
                              "--date-format", "dd/mm/yyyy", "CANTIDAD * PRECIO", "Sum(CANTIDAD * PRECIO)", "FECHA"});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out,
            "record,CANTIDAD * PRECIO,Sum(CANTIDAD * PRECIO),FECHA\n"
            "1,1.35,1.35,2026-06-29\n"
            "2,2469,2470.35,2026-07-01\n");
  EXPECT_EQ(run.err, "corvane eval: reading records file '" + records +
                         "' as ';'-separated (detected from the header); use --delimiter to choose\n");

  // Without --decimal-comma the prices stay texts, and standard error says why and what to use.
  const Outcome plain = RunCli({"eval", "--csv", "--records", records, "--delimiter", ";", "PRECIO"});
  EXPECT_EQ(plain.code, 0) << plain.err;
  EXPECT_EQ(plain.out, "record,PRECIO\n1,\"0,45\"\n2,\"1.234,50\"\n");
  EXPECT_EQ(plain.err, "corvane eval: records file '" + records +
                           "': column \"PRECIO\": cells such as \"0,45\" look like numbers written with a decimal "
                           "comma; they are read as texts (--decimal-comma reads them as numbers)\n");

  const Outcome tooLong = RunCli({"eval", "--records", "-", "--records-format", "csv", "--decimal-comma", "A"},
                                 "A;B\n1;2\n" + std::string(400, '9') + ";1\n");
  EXPECT_EQ(tooLong.code, 2);
  EXPECT_NE(tooLong.err.find("records file (standard input): line 3, column 1: column \"A\": the number 999"),
            std::string::npos)
      << tooLong.err;

  for (const auto& [option, value] : {std::pair<const char*, const char*>{"--delimiter", ":"},
                                      {"--delimiter", ",;"},
                                      {"--date-format", "dd/mm/yy"}}) {
    SCOPED_TRACE(value);
    const Outcome bad = RunCli({"eval", "--records", records, option, value, "A"});
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.err.find(option), std::string::npos) << bad.err;
  }
  for (const char* tab : {"\\t", "tab", "\t"}) {
    const std::string tabbed = WriteTempFile("tabbed.csv", "A\tB\n1,5\tx\n");
    const Outcome run = RunCli({"eval", "--csv", "--records", tabbed, "--delimiter", tab, "--decimal-comma", "A"});
    EXPECT_EQ(run.out, "record,A\n1,1.5\n") << tab << run.err;
  }
}

// The workbench's records, pasted or given to serve, go through the same readers.
TEST(CsvRecords, WorkbenchRecordsAreReadAlike) {
  corvane::Value records;
  std::string problem;
  EXPECT_FALSE(ParseSampleRecords("{\"A\": 1}\n{\"A\": 1e400}\n", false, {}, records, problem));
  EXPECT_EQ(problem, "line 2, column 7: the number 1e400 is too large for a number (the largest is about 1.8e308)");
  EXPECT_FALSE(ParseSampleRecords("A,B\n1,12345678901234567891\n", true, {}, records, problem));
  EXPECT_NE(problem.find("line 2, column 3: column \"B\": the number 12345678901234567891 has 20"), std::string::npos)
      << problem;
  ASSERT_TRUE(ParseSampleRecords("A;B\n1.5;x\n", true, {}, records, problem)) << problem;
  EXPECT_EQ(ValueToJson(records), R"([{"A":1.5,"B":"x"}])");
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
  EXPECT_EQ(headerOnly.err,
            "corvane eval: records file (standard input) holds no records (it is empty or has only "
            "blank lines or a header)\n");
  const Outcome both = RunCli({"eval", "--csv", "--json", "A"});
  EXPECT_EQ(both.code, 2);
}

}  // namespace
}  // namespace corvane_tool

namespace corvane_tool {
namespace {

struct Framed {
  std::size_t count = 0;
  std::vector<std::pair<std::size_t, std::string>> records;
  std::string problem;  // Open's, when it refuses the file
};

Framed ReadCsvRecords(const std::string& text, char delimiter = 0) {
  std::istringstream in(text);
  Framed framed;
  std::unique_ptr<RecordLines> lines = RecordLines::Open("-", in, framed.problem, {true, delimiter});
  if (lines == nullptr) return framed;
  framed.count = lines->count();
  for (RecordLines::Line line; lines->Next(line);) framed.records.emplace_back(line.number, std::string(line.text));
  EXPECT_FALSE(lines->Failed());
  return framed;
}

TEST(CsvRecords, ARecordGoesOnWhileAQuotedCellIsOpen) {
  struct Case {
    std::string text;
    std::vector<std::pair<std::size_t, std::string>> records;  // numbered by the line where each starts
  };
  const Case cases[] = {
      {"A,B\n1,\"x\ny\"\n2,z\n", {{1, "A,B"}, {2, "1,\"x\ny\""}, {4, "2,z"}}},
      // A line break inside quotes stays as written.
      {"A,B\r\n1,\"x\r\ny\"\r\n2,z\r\n", {{1, "A,B"}, {2, "1,\"x\r\ny\""}, {4, "2,z"}}},
      // Doubled quotes at a line's end do not close the cell; blank lines inside it are its own.
      {"A,B\n\"said \"\"hi\n\n\nthere\"\"\",1\n", {{1, "A,B"}, {2, "\"said \"\"hi\n\n\nthere\"\"\",1"}}},
      {"A,B\n\"a\"\"\n\",1\n", {{1, "A,B"}, {2, "\"a\"\"\n\",1"}}},
      // A quote inside an unquoted cell opens nothing (the parser refuses that record alone).
      {"A,B\na\"b,1\n2,3\n", {{1, "A,B"}, {2, "a\"b,1"}, {3, "2,3"}}},
      {"A;B\n1;\"x\ny\"\n", {{1, "A;B"}, {2, "1;\"x\ny\""}}},
      // Blank lines between the records of a file with columns are skipped, as before.
      {"\nA,B\n\n1,2\n  \n", {{2, "A,B"}, {4, "1,2"}}},
      // In a one-column file an empty line is an empty cell, but the empty lines that end the file are not.
      {"A\n1\n\n2\n\n\n", {{1, "A"}, {2, "1"}, {3, ""}, {4, "2"}}},
      {"\r\nA\r\n\r\n\r\n1\r\n\r\n", {{2, "A"}, {3, ""}, {4, ""}, {5, "1"}}},
      {"\"A,B\"\n\n\"\"\n", {{1, "\"A,B\""}, {2, ""}, {3, "\"\""}}},
      {"A\n  \n", {{1, "A"}, {2, "  "}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Framed framed = ReadCsvRecords(c.text);
    EXPECT_EQ(framed.problem, "");
    EXPECT_EQ(framed.records, c.records);
    EXPECT_EQ(framed.count, c.records.size());
  }
  // A chosen delimiter decides where cells start: under ';' the comma is data.
  EXPECT_EQ(ReadCsvRecords("A;B\n1,\"x;2\n", ';').records, (decltype(Framed::records){{1, "A;B"}, {2, "1,\"x;2"}}));
}

TEST(CsvRecords, AFileEndingInsideQuotesOrARecordOverTheCapIsRefused) {
  EXPECT_EQ(ReadCsvRecords("A,B\n1,\"x\ny\n").problem,
            "line 2, column 3: the quoted cell that opens here is never closed: the file ends inside it");
  EXPECT_EQ(ReadCsvRecords("A,B\n1,\"a\nb\",\"c\nd").problem,
            "line 2: the record starting here has a quoted cell opening at line 3, column 4 that is never closed: the "
            "file ends inside it");
  const std::string mebibyte(std::size_t{1} << 20, 'x');
  std::string huge = "A\n\"";
  for (int i = 0; i < 17; ++i) huge += mebibyte + "\n";
  EXPECT_EQ(ReadCsvRecords(huge + "\"\n").problem,
            "the record starting at line 2 holds more than 16 MiB, the most a record may hold");
}

TEST(CsvRecords, AFaultInARecordOverSeveralLinesIsPlacedOnItsLine) {
  JsonParseResult problem;
  auto parser = CsvRecordParser::FromHeader("N,D", {"D"}, problem);
  ASSERT_NE(parser, nullptr);
  const JsonParseResult r = parser->Parse("\"a\nbc\",2026-02-30");
  ASSERT_FALSE(r.ok);
  EXPECT_EQ(FaultPlace(7, r), "line 7 (the fault on line 8, column 5)");
  ExpectRecord(*parser, "\"a\r\nb\",", R"({"N":"a\r\nb","D":""})", "N", -1);
  EXPECT_EQ(FaultPlace(7, parser->Parse("1,2,3")), "line 7, column 1");
}

TEST(CsvRecords, EvalRecordsReadsCellsWithLineBreaksAndCountsRecords) {
  const std::string file =
      WriteTempFile("records_multiline.csv", "NAME,NOTE\r\nAna,\"one\r\ntwo\"\r\nLuis,\"say \"\"hi\"\"\"\r\n");
  const Outcome run = RunCli({"eval", "--records", file, "Reccount()", "Len(NOTE)"});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out,
            "record 1 of 2 (line 2)\n  Reccount() => number 2\n  Len(NOTE) => number 8\n"
            "record 2 of 2 (line 4)\n  Reccount() => number 2\n  Len(NOTE) => number 8\n");
  const std::string bad = WriteTempFile("records_multiline_bad.csv", "N,D\n1,\n\"a\nbc\",2026-02-30\n");
  const Outcome refused = RunCli({"eval", "--records", bad, "--date-columns", "D", "N"});
  EXPECT_EQ(refused.code, 2);
  EXPECT_NE(refused.err.find("': line 3 (the fault on line 4, column 5): column \"D\": expected a date"),
            std::string::npos)
      << refused.err;
  // The workbench's pasted records are cut alike.
  corvane::Value records;
  std::string problem;
  ASSERT_TRUE(ParseSampleRecords("V\n\"x\ny\"\n\nz\n", true, {}, records, problem)) << problem;
  EXPECT_EQ(ValueToJson(records), R"([{"V":"x\ny"},{"V":""},{"V":"z"}])");
}

}  // namespace
}  // namespace corvane_tool

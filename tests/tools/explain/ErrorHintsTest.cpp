#include "explain/ErrorHints.h"

#include <gtest/gtest.h>

#include <string>

#include "tools/ToolTestSupport.h"

namespace corvane_tool {
namespace {

using namespace tool_test;

// Each failing formula, evaluated on the real engine, and a part of the hint printed beside its error.
TEST(ErrorHints, ReadableOutputSaysWhatToDo) {
  const std::string vars = WriteTempFile("hints_vars.json", R"({"PRICE": 10, "QTY": 3, "DESC": "Widget",
    "EAN": "4006381333930"})");
  struct Case {
    std::string formula;
    std::string hint;
  };
  const Case cases[] = {
      // The error names the step's other operand; the hint names the missing variable, as explain does.
      {"DISCOUNT * PRICE", "hint: \"DISCOUNT\" is not among the variables"},
      {"QYT * 2", "hint: \"QYT\" is not among the variables; did you mean QTY?"},
      {"QYT", "hint: \"QYT\" is not among the variables; did you mean QTY?"},
      // A single "=" and an unclosed quote: the hint says what explain says, not what the error text suggests.
      {"QTY = 10", "hint: a single \"=\" is no operator here: write \"==\" to compare"},
      {"Left(\"abc, 2)", "hint: this \" opens a text that is never closed"},
      {"QTY * PRICE * -1", "hint: \"* -1\": a sign cannot follow \"*\""},
      {"Left(DESC)", "hint: Left takes 2 arguments (text, count); this call has 1"},
      {"SubStr(DESC, \"x\", 2, 9, 9)", "hint: SubStr takes 2 to 3 arguments (text, start, length); this call has 5"},
      {"Frobnicate(1)", "hint: \"Frobnicate\" is no function: neither the engine nor the library answers it"},
      {"Redondear(PRICE, 2)", "did you mean Round?"},
      {"IIF(QTY > 1, 2)", "hint: IIF takes exactly three arguments"},
      {"Barcode(EAN, \"EAN13\")", "hint: the check digit of 400638133393 is 1, not 0"},
      {"Barcode(\"96385070\", \"EAN-8\")", "hint: the check digit of 9638507 is 4, not 0"},
      {"Barcode(\"1\", \"PDF417\")", "hint: supported types: EAN13, EAN8, EAN13ADDON, EAN8ADDON, UPCA"},
      {"Barcode(\"" + std::string(272, 'a') + "\", \"QR\")",
       "hint: a QR symbol holds at most 271 bytes here; the "
       "content has 272 bytes"},
      {"Barcode(\"12345\", \"EAN13\")", "the content has 5 characters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    const Outcome run = RunCli({"eval", "--vars", vars, c.formula});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find(c.hint), std::string::npos) << run.out;
  }
}

// A result that looks fine but comes from a formula that does not mean what it says carries the lint's warning.
TEST(ErrorHints, PlausibleValuesOfMistakenFormulasCarryAWarning) {
  const Outcome run = RunCli({"eval", "--vars", "-", "FAC.DATE + 30", "AddDays(FAC.DATE, 30)", "var.neto + 1"},
                             R"({"FAC.DATE": {"$date": "2026-03-02"}, "var.neto": "2 * 3"})");
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out,
            "FAC.DATE + 30 => text \"03/02/2630\"; warning: \"FAC.DATE\" is a date: \"+\" joins it with 30 as texts (a "
            "date's text followed by the digits); write AddDays(FAC.DATE, 30)\n"
            "AddDays(FAC.DATE, 30) => text \"01/04/26\"\n"
            "var.neto + 1 => text \"2 * 31\"; warning: \"var.neto\" is read as a plain variable: only a name that "
            "begins with VAR. in capitals is a formula variable whose formula is evaluated; write VAR.neto\n");
}

TEST(ErrorHints, ValuesAndJsonStayUnchanged) {
  const Outcome json = RunCli({"eval", "--json", "Left(\"abc\")"});
  EXPECT_EQ(json.out.find("hint"), std::string::npos);
  const auto lines = JsonLines(json.out);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["value"], "[Funcion Left no valida]");
  // A successful result gets no hint.
  EXPECT_EQ(RunCli({"eval", "Left(\"abc\", 1)"}).out, "Left(\"abc\", 1) => text \"a\"\n");
}

TEST(ErrorHints, BarcodeHintOnlyForTheBuildersTexts) {
  // Without the content (a computed one) the hint still says what the digit must be.
  EXPECT_EQ(BarcodeHint("Digito de control EAN-13 no valido.", ""),
            "the 13th digit must be the check digit of the first 12; or give the 12 digits alone");
  EXPECT_EQ(BarcodeHint("an unknown text", "1"), "");
}

}  // namespace
}  // namespace corvane_tool

// The acceptance runner's check procedures and its one writer of the standard output.
//
// Every check compares what the engine answered with what the suite expects and adds its answer (0 or 1) to
// the failure count; a failed check prints its lines and never stops the run:
//
//   int failures = 0;
//   failures += ASSERTEQUAL("Suma", engine.EvaluarFormula("10 + 20", vars), Value(30));
//   failures += ASSERTHASHVALUE("Barcode EAN13", barcode, "texto", Value("1234567890128"));
//   LOGLINE(SummaryLine(failures));
#pragma once

#include <string>
#include <string_view>

#include "value/Value.h"

namespace corvane {

// Writes the text and a carriage return and line feed to the standard output. Nothing else of the runner
// writes there, so the output holds only failure lines and the summary line.
void LOGLINE(std::string_view text);

// The runner's own equality: kinds must match; numbers compare by value whatever their decimal counts,
// texts byte for byte, logicals and dates exactly; every other kind (hashes, arrays, timestamps, objects)
// by display text, so any two hashes are equal and so are any two arrays.
[[nodiscard]] bool VALUESEQUAL(const Value& actual, const Value& expected);

// 0 when the values are equal; otherwise prints "FAIL name", the expected and the actual display texts,
// and answers 1.
int ASSERTEQUAL(std::string_view name, const Value& actual, const Value& expected);

// 1 after printing "FAIL name" and the missing key when the value is not a hash or lacks the key (matched
// exactly: case and blanks count); otherwise ASSERTEQUAL of the key's entry.
int ASSERTHASHVALUE(std::string_view name, const Value& value, std::string_view key, const Value& expected);

// "TEvaluadorFormulas Corvane OK", or "... FAIL: " and the failure count.
[[nodiscard]] std::string SummaryLine(int failures);

}  // namespace corvane

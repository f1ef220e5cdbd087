// GS1 element strings written in the bracketed syntax, turned into the content that the GS1 builders take.
//
//   Gs1Content c = Gs1FromBracketed("(01)09501101530003(10)ABC123(17)260630");
//   // c.ok; c.content == "0109501101530003" "10ABC123" "\x1D" "17260630"
//
// Each element string is an Application Identifier in round brackets followed by its data. The AIs of the
// table in Gs1ElementStrings.cpp are checked as the GS1 standard defines them:
//   - the AI itself: one of the table, and a whole one: the AIs whose fourth digit counts decimals (3100 to
//     3105, 3920 to 3929, ...) are written with that digit, so "(310)" is refused naming the 4-digit form;
//   - the data's length: at least one character (never empty) and at most the AI's maximum, or exactly the
//     fixed length; digits where the AI takes digits, GS1 character set 82 elsewhere;
//   - the mod-10 check digit of every GS1 key the data carries (SSCC, GTIN, GLN, GSIN, GRAI, GSRN, GDTI and
//     the GTIN inside (8006) and (8026));
//   - dates YYMMDD: a month 01 to 12 and a day of that month (29 February in leap years); day 00, a month
//     without its day, only in the AIs that allow it ((11), (12), (13), (15), (16), (17));
//   - piece and total of (8006) and (8026): the piece runs from 1 to the total.
// In the result the AIs lose their brackets, and every element string whose AI has no predefined length is
// ended by the GS separator (ASCII 29, which the builders encode as FNC1) unless it is the last one. An AI
// outside the table is refused, so a typing slip in the AI cannot pass for data. How many characters a
// symbol holds is the symbology's matter (BarcodeTypes.h, kGs1Forms).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

struct Gs1Content {
  bool ok = false;
  std::string content;     // the builder's content when ok
  std::string message;     // what is wrong, in plain English, when not ok
  std::size_t offset = 0;  // byte offset of the fault in the bracketed text
};

[[nodiscard]] Gs1Content Gs1FromBracketed(std::string_view bracketed);

// The builder's content (AIs and data run together, GS separators) written back in the bracketed syntax for
// the human-readable text under a symbol: "(01)09501101530003(10)ABC123(17)260630". Each AI is read by the
// table's prefix rule; data of a fixed length ends there, other data at the next GS separator or the end.
// Nothing when the content is not a run of element strings of known AIs.
[[nodiscard]] std::optional<std::string> Gs1Bracketed(std::string_view content);

// The GS1 mod-10 check digit of the digits (the digit that would follow them).
[[nodiscard]] int Gs1CheckDigit(std::string_view digits);

}  // namespace corvane

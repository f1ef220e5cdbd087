// GS1 element strings written in the bracketed syntax, turned into the content that the GS1-128 builder takes.
//
//   Gs1Content c = Gs1FromBracketed("(01)09501101530003(10)ABC123(17)260630");
//   // c.ok; c.content == "0109501101530003" "10ABC123" "\x1D" "17260630"
//
// Each element string is an Application Identifier in round brackets followed by its data. The AIs of the
// table below are checked: their data length, digits where the AI requires digits, the GS1 character set
// 82 elsewhere, and the mod-10 check digit of the AIs that carry one (SSCC, GTIN, GLN, ...). In the result the
// AIs lose their brackets, and every element string whose AI has no predefined length is ended by the GS
// separator (ASCII 29, which the builder encodes as FNC1) unless it is the last one. An AI outside the table
// is refused, so a typing slip in the AI cannot pass for data.
#pragma once

#include <cstddef>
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

// The GS1 mod-10 check digit of the digits (the digit that would follow them).
[[nodiscard]] int Gs1CheckDigit(std::string_view digits);

}  // namespace corvane

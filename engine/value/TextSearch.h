// Searching a text for another in time linear in their lengths, whatever bytes they hold: a formula may search
// megabytes for megabytes, and the plain byte-by-byte search takes time proportional to the product of the two
// lengths (a 64 KB text sought in 16 MB of blanks ran for minutes).
//
//   corvane::FindText("Vesmora", "mor");      // 3
//   corvane::FindLastText("a-b-c", "-");      // 3
#pragma once

#include <cstddef>
#include <string_view>

namespace corvane {

// The first position at or after `from` where `sought` stands in `text`, or npos; `from` itself for an empty
// `sought` within the text.
[[nodiscard]] std::size_t FindText(std::string_view text, std::string_view sought, std::size_t from = 0);

// The last position where `sought` stands in `text`, or npos; the text's size for an empty `sought`.
[[nodiscard]] std::size_t FindLastText(std::string_view text, std::string_view sought);

}  // namespace corvane

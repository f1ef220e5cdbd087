// UTF-8 well-formedness, shared by the tool's JSON reader (which refuses ill-formed text), its writers and the
// barcode drawing (which replace it).
#pragma once

#include <string>
#include <string_view>

namespace corvane {

// For a non-empty text: the length of the well-formed UTF-8 sequence it starts with (1 to 4), or, when it
// starts ill-formed, minus the length of the maximal ill-formed subpart (-1 to -3), so that a caller replacing
// ill-formed bytes by U+FFFD replaces them as Unicode recommends. Overlong forms, surrogates and code points
// above U+10FFFF are ill-formed.
[[nodiscard]] int Utf8SequenceLength(std::string_view text);

// The text with every maximal ill-formed subpart replaced by U+FFFD.
[[nodiscard]] std::string SanitizeUtf8(std::string_view text);

inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

}  // namespace corvane

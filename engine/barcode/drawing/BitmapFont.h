// A 5 x 7 bitmap font for the human-readable text of PNG barcodes: digits, capital and small letters, the
// blank and - . / ( ) + : * $ %, which cover EAN digits, bracketed GS1 element strings and the usual Code 128
// labels. One font pixel is drawn per module; the small letters with descenders sit on the baseline.
#pragma once

#include <array>
#include <string_view>

namespace corvane {

inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphHeight = 7;

// The glyph's rows, '#' for ink; nullptr for a character the font lacks.
[[nodiscard]] const std::array<std::string_view, kGlyphHeight>* Glyph(char c);

}  // namespace corvane

// The size and resolution a PNG declares, read from its chunks as the PNG format lays them out, apart from
// the library that wrote them.
#pragma once

#include <optional>
#include <string>

namespace corvane::png_test {

inline unsigned BigEndian32(const std::string& png, std::size_t at) {
  const auto byte = [&](std::size_t i) { return unsigned(static_cast<unsigned char>(png[at + i])); };
  return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

// The IHDR's width and height.
inline unsigned PngWidth(const std::string& png) { return png.size() < 24 ? 0 : BigEndian32(png, 16); }
inline unsigned PngHeight(const std::string& png) { return png.size() < 24 ? 0 : BigEndian32(png, 20); }

// The pHYs chunk's dots per metre when it gives square pixels in metres; nothing without one.
inline std::optional<unsigned> PngDotsPerMetre(const std::string& png) {
  for (std::size_t at = 8; at + 8 <= png.size(); at += 12 + BigEndian32(png, at)) {
    if (png.compare(at + 4, 4, "pHYs") != 0 || at + 17 > png.size()) continue;
    const unsigned x = BigEndian32(png, at + 8);
    if (x != BigEndian32(png, at + 12) || png[at + 16] != 1) return std::nullopt;
    return x;
  }
  return std::nullopt;
}

}  // namespace corvane::png_test

// Whether a symbol's content announces itself as UTF-8 with ECI designator 26, for the symbologies that
// carry ECIs (QR Code, PDF417).
#pragma once

#include <string_view>

#include "value/Value.h"

namespace corvane {

// Well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF) holding at least one byte above
// 127: only then does the content announce itself as UTF-8. Plain ASCII needs no ECI, and other bytes are left
// in the default interpretation rather than mislabelled.
inline bool NeedsUtf8Eci(std::string_view content) {
  bool multibyte = false;
  for (std::size_t i = 0; i < content.size();) {
    const std::size_t length = Utf8CharacterBytes(content, i);
    if (static_cast<unsigned char>(content[i]) >= 0x80) {
      if (length == 1) return false;  // not well-formed
      multibyte = true;
    }
    i += length;
  }
  return multibyte;
}

}  // namespace corvane

// Reading back the format information of a finished QR symbol, for tests that check the level and the mask the
// builder chose: the first copy (around the top-left finder), unmasked with 101010000010010.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "barcode/qr/QrCode.h"

namespace corvane {

// The level and the mask written in the first copy of the format information.
inline std::pair<QrLevel, int> ReadQrFormat(const std::vector<std::string>& rows) {
  unsigned bits = 0;
  auto take = [&](int row, int col, int bit) { bits |= static_cast<unsigned>(rows[row][col] == '1') << bit; };
  for (int i = 0; i <= 5; ++i) take(i, 8, i);
  take(7, 8, 6);
  take(8, 8, 7);
  take(8, 7, 8);
  for (int i = 9; i <= 14; ++i) take(8, 14 - i, i);
  bits ^= 0x5412;
  // The two level bits in the standard's order: 01 is L, 00 M, 11 Q, 10 H.
  constexpr QrLevel kByBits[4] = {QrLevel::M, QrLevel::L, QrLevel::H, QrLevel::Q};
  return {kByBits[bits >> 13], static_cast<int>((bits >> 10) & 7u)};
}

}  // namespace corvane

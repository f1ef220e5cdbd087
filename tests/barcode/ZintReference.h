// An independent encoder for the linear symbologies, used as the oracle of module-for-module tests
// when it is installed: the module row it encodes for a content, as "0"/"1".
//
//   std::optional<std::string> row = corvane::zint_reference::Row(BARCODE_UPCA, "01234567890");
#pragma once

#if __has_include(<zint.h>)
#include <zint.h>
#define CORVANE_HAVE_ZINT 1

#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::zint_reference {

// The first module row, or nothing when the encoder refuses the content.
inline std::optional<std::string> Row(int symbology, std::string_view content, int option2 = 0) {
  zint_symbol* symbol = ZBarcode_Create();
  symbol->symbology = symbology;
  symbol->option_2 = option2;
  const int status =
      ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(content.data()), static_cast<int>(content.size()));
  std::optional<std::string> row;
  if (status < ZINT_ERROR) {
    row.emplace(static_cast<std::size_t>(symbol->width), '0');
    for (int i = 0; i < symbol->width; ++i)
      if ((symbol->encoded_data[0][i / 8] >> (i % 8)) & 1) (*row)[i] = '1';
  }
  ZBarcode_Delete(symbol);
  return row;
}

// Every module row, for a matrix symbol with its size option (and options 3 and 1) forced.
inline std::vector<std::string> Matrix(int symbology, std::string_view content, int option2, int option3 = 0,
                                       std::optional<int> option1 = std::nullopt) {
  zint_symbol* symbol = ZBarcode_Create();
  symbol->symbology = symbology;
  if (option1) symbol->option_1 = *option1;
  symbol->option_2 = option2;
  symbol->option_3 = option3;
  std::vector<std::string> rows;
  if (ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(content.data()),
                      static_cast<int>(content.size())) < ZINT_ERROR) {
    for (int r = 0; r < symbol->rows; ++r) {
      rows.emplace_back(static_cast<std::size_t>(symbol->width), '0');
      for (int i = 0; i < symbol->width; ++i)
        if ((symbol->encoded_data[r][i / 8] >> (i % 8)) & 1) rows.back()[i] = '1';
    }
  }
  ZBarcode_Delete(symbol);
  return rows;
}

}  // namespace corvane::zint_reference
#endif

// The `DATAMATRIX` type's symbol: the full Data Matrix builder with the type's options.
#include "barcode/datamatrix/DataMatrixMatrix.h"

namespace corvane {
namespace dm_internal {

const std::span<const dm_full::DmSize, kSymbolCount> s_symbols{dm_full::s_sizes.data(), kSymbolCount};

}  // namespace dm_internal

std::vector<std::string> ORVEXDATAMATRIX(std::string_view content) {
  return BuildDataMatrix(content, dm_internal::kDataMatrixTypeOptions);
}

}  // namespace corvane

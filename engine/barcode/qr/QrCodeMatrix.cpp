// The `QR` type's symbol: the full QR Code builder with the type's options.
#include "barcode/qr/QrCodeMatrix.h"

#include "barcode/qr/QrMasking.h"

namespace corvane {
namespace qr_internal {

namespace {
constexpr unsigned kLevelLBits = 0b01;
}  // namespace

const std::array<qr_full::QrLevelBlocks, kMaxVersion + 1> s_qr_l = [] {
  std::array<qr_full::QrLevelBlocks, kMaxVersion + 1> rows{};
  for (int version = 1; version <= kMaxVersion; ++version)
    rows[version] = qr_full::s_qr_versions[version].levels[static_cast<int>(QrLevel::L)];
  return rows;
}();

void orvex_qr_mask(qr_full::QrGrid& modules, const qr_full::QrGrid& function, int size, int mask) {
  qr_masking::MaskModules(modules, function, size, mask);
}

void orvex_qr_format(qr_full::QrGrid& modules, qr_full::QrGrid& function, int size, int mask) {
  qr_masking::WriteFormatInformation(modules, function, size, kLevelLBits, mask);
}

}  // namespace qr_internal

std::vector<std::string> ORVEXQRMATRIX(std::string_view content) {
  return BuildQrCode(content, qr_internal::kQrTypeOptions);
}

}  // namespace corvane

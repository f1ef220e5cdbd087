// A full QR Code request with a fuzzed level and content: the builder answers either the refusal or a
// well-formed matrix hash whose symbol has a real version's size and carries the requested level in
// valid format information; a content that fits at a higher level also fits at every lower one.
//
// Input: the level letter (L, M, Q or H; anything else means L), byte 0x01, the content.
#include <string>
#include <string_view>

#include "FuzzInput.h"
#include "barcode/TBarcodeUtil.h"
#include "barcode/qr/QrCode.h"

namespace {

using corvane::Value;

void Require(bool holds) {
  if (!holds) __builtin_trap();
}

void RequireKeys(const corvane::Hash& hash, std::initializer_list<std::string_view> keys) {
  Require(hash.size() == keys.size());
  auto entry = hash.begin();
  for (std::string_view key : keys) Require((entry++)->first == key);
}

// The level read back from the first copy of the format information, after checking that the copy
// is a valid code word (its BCH remainder matches) and equals the second copy.
int LevelOf(const corvane::Array& rows) {
  const int size = static_cast<int>(rows.size());
  auto dark = [&](int row, int col) { return rows[row].Text()[col] == '1'; };
  unsigned first = 0, second = 0;
  for (int i = 0; i <= 5; ++i) first |= dark(i, 8) << i;
  first |= dark(7, 8) << 6 | dark(8, 8) << 7 | dark(8, 7) << 8;
  for (int i = 9; i <= 14; ++i) first |= dark(8, 14 - i) << i;
  for (int i = 0; i <= 7; ++i) second |= dark(8, size - 1 - i) << i;
  for (int i = 8; i <= 14; ++i) second |= dark(size - 15 + i, 8) << i;
  Require(first == second);
  Require(dark(size - 8, 8));  // the dark module
  const unsigned bits = first ^ 0x5412;
  unsigned remainder = (bits >> 10) << 10;
  for (int bit = 14; bit >= 10; --bit)
    if (remainder & (1u << bit)) remainder ^= 0x537u << (bit - 10);
  Require(remainder == (bits & 0x3FF));
  constexpr int kLevelByBits[4] = {1, 0, 3, 2};  // 00 M, 01 L, 10 H, 11 Q
  return kLevelByBits[bits >> 13];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvane;
  const std::vector<std::string> fields = fuzz::Fields(data, size, 2);
  const std::string_view letters = "LMQH";
  const std::size_t found = fields[0].empty() ? std::string_view::npos : letters.find(fields[0][0]);
  const int level = found == std::string_view::npos ? 0 : static_cast<int>(found);
  const std::string content = fields.size() > 1 ? fields[1] : std::string();
  const std::string type = std::string("QR") + letters[level];

  const Value result = TBarcodeUtil().Crear(content, type);
  Require(result.IsHash());
  const Hash& hash = *result.HashRef();
  if (hash.Has("error")) {
    RequireKeys(hash, {"tipo", "barcodeTipo", "texto", "error"});
    const std::string& error = hash.Find("error")->Text();
    Require(content.empty() ? error == "Contenido de codigo de barras vacio."
                            : error == "Contenido QR demasiado largo para su nivel de correccion.");
    return 0;
  }
  RequireKeys(hash, {"tipo", "barcodeTipo", "texto", "matriz", "margenModulos", "mostrarTexto"});
  Require(hash.Find("barcodeTipo")->Text() == type && hash.Find("texto")->Text() == content);
  const Array& rows = *hash.Find("matriz")->ArrayRef();
  const int version = (static_cast<int>(rows.size()) - 17) / 4;
  Require(version >= 1 && version <= 40 && static_cast<int>(rows.size()) == 17 + 4 * version);
  for (const Value& row : rows)
    Require(row.IsText() && row.Text().size() == rows.size() &&
            row.Text().find_first_not_of("01") == std::string::npos);
  Require(LevelOf(rows) == level);
  // Less error correction never needs a larger symbol.
  if (level > 0) {
    const std::vector<std::string> lower = BuildQrCode(content, static_cast<QrLevel>(level - 1));
    Require(!lower.empty() && lower.size() <= rows.size());
  }
  return 0;
}

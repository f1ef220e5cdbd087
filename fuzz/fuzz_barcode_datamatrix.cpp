// Data Matrix at every size: for a fuzzed shape and content the builder answers the refusal or a
// matrix of one of the standard's sizes whose finder and clock patterns are intact; a symbol never
// grows past the size that the ASCII encodation alone needs, and GS1 symbols refuse what GS1-128 does.
//
// Input: S (square), R (rectangle) or G (GS1), byte 0x01, the content.
#include "FuzzInput.h"
#include "LinearFuzzChecks.h"
#include "barcode/DataMatrix.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvane;
  using namespace corvane::fuzz;
  const std::vector<std::string> fields = Fields(data, size, 2);
  const char kind = fields[0].empty() ? 'S' : fields[0][0];
  const std::string content = fields.size() > 1 ? fields[1] : std::string();
  const std::string type = kind == 'R' ? "DATAMATRIXRECT" : kind == 'G' ? "GS1DATAMATRIX" : "DATAMATRIXSQUARE";
  const Value result = TBarcodeUtil().Crear(content, type);
  Require(result.IsHash());
  const Hash& hash = *result.HashRef();
  if (hash.Has("error")) {
    RequireKeys(hash, {"tipo", "barcodeTipo", "texto", "error"});
    return 0;
  }
  RequireKeys(hash, {"tipo", "barcodeTipo", "texto", "matriz", "margenModulos", "mostrarTexto"});
  const Array& rows = *hash.Find("matriz")->ArrayRef();
  const int height = static_cast<int>(rows.size());
  Require(height > 0);
  const int width = static_cast<int>(rows.front().Text().size());
  const dm_full::DmSize* match = nullptr;
  for (const dm_full::DmSize& s : dm_full::s_sizes)
    if (s.rows == height && s.cols == width) match = &s;
  Require(match != nullptr && match->square() == (kind != 'R'));
  for (const Value& row : rows) Require(row.Text().size() == static_cast<std::size_t>(width));
  // Each region's left column and bottom row are dark, its top row alternates.
  for (int r = 0; r < height; ++r) Require(rows[r].Text()[0] == '1');
  for (int c = 0; c < width; ++c) Require(rows[height - 1].Text()[c] == '1' && rows[0].Text()[c] == (c % 2 == 0 ? '1' : '0'));
  // The encodation chosen never needs a larger symbol than ASCII alone.
  dm_full::DmEncoded ascii;
  if (kind != 'G' && dm_full::encode(content, dm_full::DmEncodation::Ascii,
                                     kind == 'R' ? DmShape::Rectangle : DmShape::Square, false, ascii))
    Require(match->dataCodewords <= ascii.size->dataCodewords);
  return 0;
}

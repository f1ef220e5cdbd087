// Data Matrix at every size: for a fuzzed shape and content the builder answers the refusal or a
// matrix of one of the standard's sizes whose finder and clock patterns are intact; a symbol never
// grows past the size that any single encodation needs, and GS1 symbols refuse what GS1-128 does.
// The data codewords of the mixed encodation, read back by the standard's decoding rules (the implied
// unlatches included), give the content again.
//
// Input: S (square), R (rectangle) or G (GS1), byte 0x01, the content.
#include "FuzzInput.h"
#include "LinearFuzzChecks.h"
#include "barcode/datamatrix/DataMatrix.h"

#include <optional>

namespace {

using namespace corvane;

// The 255-state randomising of Base 256 undone for the codeword at 1-based `position`.
int unrandomise(int value, int position) {
  const int v = value - ((149 * position) % 255 + 1);
  return v >= 0 ? v : v + 256;
}

// C40 (or Text) values of one triplet read into bytes; `shift` and `upper` carry across triplets.
bool read_c40_value(int value, bool text, bool gs1, int& shift, bool& upper, std::string& out) {
  int byte = -1;
  if (shift == 0) {
    if (value < 3) {
      shift = value + 1;
      return true;
    }
    byte = value == 3 ? ' ' : value < 14 ? '0' + value - 4 : (text ? 'a' : 'A') + value - 14;
  } else if (shift == 1) {
    byte = value;
  } else if (shift == 2) {
    if (value < 15)
      byte = '!' + value;
    else if (value < 22)
      byte = ':' + value - 15;
    else if (value < 27)
      byte = '[' + value - 22;
    else if (value == 27 && gs1)
      byte = 29;
    else if (value == 30) {
      shift = 0;
      upper = true;
      return true;
    } else {
      return false;
    }
  } else {
    byte = !text ? 96 + value : value == 0 ? '`' : value < 27 ? 'A' + value - 1 : '{' + value - 27;
  }
  shift = 0;
  out += static_cast<char>(byte + (upper ? 128 : 0));
  upper = false;
  return true;
}

// The bytes of data codewords, or nothing where they break the encodation rules.
std::optional<std::string> read_codewords(const std::uint8_t* cw, int n, bool gs1) {
  std::string out;
  int pos = 0;
  bool upper = false;
  if (gs1 && (n == 0 || cw[pos++] != 232)) return std::nullopt;
  while (pos < n) {
    const int c = cw[pos++];
    if (c == 129) return upper ? std::nullopt : std::optional(out);  // padding from here on
    if (c >= 1 && c <= 128) {
      out += static_cast<char>(c - 1 + (upper ? 128 : 0));
      upper = false;
    } else if (c >= 130 && c <= 229 && !upper) {
      out += static_cast<char>('0' + (c - 130) / 10);
      out += static_cast<char>('0' + (c - 130) % 10);
    } else if (c == 232 && gs1 && !upper) {
      out += '\x1d';
    } else if (c == 235 && !upper) {
      upper = true;
    } else if ((c == 230 || c == 239 || c == 238) && !upper) {
      int shift = 0;
      // A triplet boundary with one codeword left is back in ASCII.
      while (n - pos >= 2 && cw[pos] != 254) {
        const int packed = cw[pos] * 256 + cw[pos + 1] - 1;
        pos += 2;
        for (const int value : {packed / 1600, packed / 40 % 40, packed % 40}) {
          if (c != 238) {
            if (!read_c40_value(value, c == 239, gs1, shift, upper, out)) return std::nullopt;
          } else {
            static constexpr char kX12[] = "\r*> 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
            out += kX12[value];
          }
        }
      }
      if (pos < n && n - pos >= 2 && cw[pos] == 254) ++pos;
      // A last triplet may end in Shift 1 as padding; any other shift left open is an error.
      if (shift > 1 || upper) return std::nullopt;
    } else if (c == 240 && !upper) {
      // Groups of four 6-bit values; two codewords or fewer left mean ASCII again.
      int bit = pos * 8;
      auto read6 = [&] {
        int v = 0;
        for (int k = 0; k < 6; ++k, ++bit) v = (v << 1) | ((cw[bit / 8] >> (7 - bit % 8)) & 1);
        return v;
      };
      bool unlatched = false;
      while (!unlatched && n * 8 - bit > 16) {
        for (int k = 0; k < 4; ++k) {
          const int v = read6();
          if (v == 31) {
            unlatched = true;
            break;
          }
          out += static_cast<char>(v < 32 ? v | 64 : v);
        }
      }
      pos = (bit + 7) / 8;
    } else if (c == 231 && !upper) {
      if (pos >= n) return std::nullopt;
      int length = unrandomise(cw[pos], pos + 1);
      ++pos;
      if (length == 0) {
        length = n - pos;
      } else if (length >= 250) {
        if (pos >= n) return std::nullopt;
        length = 250 * (length - 249) + unrandomise(cw[pos], pos + 1);
        ++pos;
      }
      if (length > n - pos) return std::nullopt;
      for (int k = 0; k < length; ++k, ++pos) out += static_cast<char>(unrandomise(cw[pos], pos + 1));
    } else {
      return std::nullopt;
    }
  }
  return upper ? std::nullopt : std::optional(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvane;
  using namespace corvane::fuzz;
  const std::vector<std::string> fields = Fields(data, size, 2);
  const char kind = fields[0].empty() ? 'S' : fields[0][0];
  const std::string content = fields.size() > 1 ? fields[1] : std::string();
  const std::string type = kind == 'R' ? "DATAMATRIXRECT" : kind == 'G' ? "GS1DATAMATRIX" : "DATAMATRIXSQUARE";
  const DmShape shape = kind == 'R' ? DmShape::Rectangle : DmShape::Square;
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
  Require(match != nullptr && match->Square() == (kind != 'R'));
  for (const Value& row : rows) Require(row.Text().size() == static_cast<std::size_t>(width));
  // Each region's left column and bottom row are dark, its top row alternates.
  for (int r = 0; r < height; ++r) Require(rows[r].Text()[0] == '1');
  for (int c = 0; c < width; ++c)
    Require(rows[height - 1].Text()[c] == '1' && rows[0].Text()[c] == (c % 2 == 0 ? '1' : '0'));
  // The mixed encodation never needs a larger symbol than one encodation alone.
  dm_full::DmEncoded single;
  for (int e = 0; e < 6; ++e)
    if (dm_full::Encode(content, static_cast<dm_full::DmEncodation>(e), shape, kind == 'G', single))
      Require(match->dataCodewords <= single.size->dataCodewords);
  // Its data codewords are the symbol's and read back to the content.
  dm_full::DmEncoded mixed;
  Require(dm_full::EncodeMixed(content, shape, kind == 'G', mixed) && mixed.size == match);
  Require(dm_full::MixedLength(content, kind == 'G') <= match->dataCodewords);
  const std::optional<std::string> read = read_codewords(mixed.codewords.data(), mixed.length, kind == 'G');
  Require(read.has_value() && *read == content);
  return 0;
}

// Linear symbologies after ISO/IEC 15420 (EAN-13, EAN-8) and ISO/IEC 15417
// (Code 128 and its GS1 form). Subset: EAN without add-ons; Code 128 with code
// sets B and C only, printable ASCII content, FNC1 for GS1. See the header.
#include "barcode/linear/LinearSymbologies.h"

#include <algorithm>

namespace corvane {

namespace {

constexpr std::string_view kEanGuard = "101";
constexpr std::string_view kEanCentreGuard = "01010";

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

int DigitValue(char c) { return c - '0'; }

// True when `count` ASCII digits start at the 1-based `position`; unlike DigitRun it stops looking
// after `count`, so code set C does not rescan the rest of a long digit run for every pair.
bool DigitsAt(std::string_view text, std::size_t position, std::size_t count) {
  if (position == 0 || position - 1 + count > text.size()) return false;
  for (std::size_t i = position - 1; i < position - 1 + count; ++i)
    if (!IsAsciiDigit(text[i])) return false;
  return true;
}

// Widths to modules over `modules`, which already reads all light: only the bars (the odd-numbered
// widths) are written. Returns the number of modules covered.
std::size_t WritePatternBits(std::string_view widths, char* modules) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < widths.size(); ++i) {
    const auto width = static_cast<std::size_t>(DigitValue(widths[i]));
    if (i % 2 == 0) std::fill_n(modules + at, width, '1');
    at += width;
  }
  return at;
}

// Weighted modulo-10 sum shared by both EAN check digits: the weights
// alternate from the leftmost digit, starting with `firstWeight`.
int Modulo10CheckDigit(std::string_view digits, std::size_t count, int firstWeight) {
  const int secondWeight = firstWeight == 1 ? 3 : 1;
  int sum = 0;
  for (std::size_t i = 0; i < count && i < digits.size(); ++i) {
    sum += DigitValue(digits[i]) * (i % 2 == 0 ? firstWeight : secondWeight);
  }
  return (10 - sum % 10) % 10;
}

}  // namespace

// ---- EAN-13 / EAN-8 -------------------------------------------------------

// Number sets A, B and C. A is the odd-parity left-hand set, C its complement
// (right-hand set) and B the mirror image of C (even-parity left-hand set).
// A table in its standard shape, kept as it is laid out.
// clang-format off
const std::array<EanNumberSetRow, 10> kEanNumberSets = {{
    //   digit      set A       set B       set C
    /* 0 */ {"0001101", "0100111", "1110010"},
    /* 1 */ {"0011001", "0110011", "1100110"},
    /* 2 */ {"0010011", "0011011", "1101100"},
    /* 3 */ {"0111101", "0100001", "1000010"},
    /* 4 */ {"0100011", "0011101", "1011100"},
    /* 5 */ {"0110001", "0111001", "1001110"},
    /* 6 */ {"0101111", "0000101", "1010000"},
    /* 7 */ {"0111011", "0010001", "1000100"},
    /* 8 */ {"0110111", "0001001", "1001000"},
    /* 9 */ {"0001011", "0010111", "1110100"},
}};
// clang-format on

// The leading digit of an EAN-13 is not drawn: it is encoded in the choice of
// number set A or B for digits 2 to 7.
const std::array<std::string_view, 10> kEan13LeadingDigitParity = {{
    //   leading digit   sets of digits 2..7
    /* 0 */ "AAAAAA",
    /* 1 */ "AABABB",
    /* 2 */ "AABBAB",
    /* 3 */ "AABBBA",
    /* 4 */ "ABAABB",
    /* 5 */ "ABBAAB",
    /* 6 */ "ABBBAA",
    /* 7 */ "ABABAB",
    /* 8 */ "ABABBA",
    /* 9 */ "ABBABA",
}};

int Ean13CheckDigit(std::string_view digits) { return Modulo10CheckDigit(digits, 12, 1); }

int Ean8CheckDigit(std::string_view digits) { return Modulo10CheckDigit(digits, 7, 3); }

std::string Ean13Bits(std::string_view digits13) {
  std::string bits;
  bits.reserve(95);
  const std::string_view parity = kEan13LeadingDigitParity[DigitValue(digits13[0])];

  // Start guard
  bits += kEanGuard;
  // Left half: digits 2 to 7 from set A or B as the leading digit dictates
  for (std::size_t i = 1; i <= 6; ++i) {
    const EanNumberSetRow& row = kEanNumberSets[DigitValue(digits13[i])];
    bits += parity[i - 1] == 'A' ? row.setA : row.setB;
  }
  // Centre guard
  bits += kEanCentreGuard;
  // Right half: digits 8 to 13 from set C
  for (std::size_t i = 7; i <= 12; ++i) bits += kEanNumberSets[DigitValue(digits13[i])].setC;
  // End guard
  bits += kEanGuard;
  return bits;
}

std::string Ean8Bits(std::string_view digits8) {
  std::string bits;
  bits.reserve(67);
  // Start guard
  bits += kEanGuard;
  // Left half: digits 1 to 4, always set A
  for (std::size_t i = 0; i < 4; ++i) bits += kEanNumberSets[DigitValue(digits8[i])].setA;
  // Centre guard
  bits += kEanCentreGuard;
  // Right half: digits 5 to 8 from set C
  for (std::size_t i = 4; i < 8; ++i) bits += kEanNumberSets[DigitValue(digits8[i])].setC;
  // End guard
  bits += kEanGuard;
  return bits;
}

// ---- Code 128 -------------------------------------------------------------

// Symbol character table: value, its meaning in code sets B and C, and the
// widths bar, space, bar, space, bar, space (Stop adds a final bar).
const std::array<std::string_view, 107> kCode128Patterns = {{
    // value  set B    set C       widths
    /*   0  SP       00       */ "212222",
    /*   1  !        01       */ "222122",
    /*   2  "        02       */ "222221",
    /*   3  #        03       */ "121223",
    /*   4  $        04       */ "121322",
    /*   5  %        05       */ "131222",
    /*   6  &        06       */ "122213",
    /*   7  '        07       */ "122312",
    /*   8  (        08       */ "132212",
    /*   9  )        09       */ "221213",
    /*  10  *        10       */ "221312",
    /*  11  +        11       */ "231212",
    /*  12  ,        12       */ "112232",
    /*  13  -        13       */ "122132",
    /*  14  .        14       */ "122231",
    /*  15  /        15       */ "113222",
    /*  16  0        16       */ "123122",
    /*  17  1        17       */ "123221",
    /*  18  2        18       */ "223211",
    /*  19  3        19       */ "221132",
    /*  20  4        20       */ "221231",
    /*  21  5        21       */ "213212",
    /*  22  6        22       */ "223112",
    /*  23  7        23       */ "312131",
    /*  24  8        24       */ "311222",
    /*  25  9        25       */ "321122",
    /*  26  :        26       */ "321221",
    /*  27  ;        27       */ "312212",
    /*  28  <        28       */ "322112",
    /*  29  =        29       */ "322211",
    /*  30  >        30       */ "212123",
    /*  31  ?        31       */ "212321",
    /*  32  @        32       */ "232121",
    /*  33  A        33       */ "111323",
    /*  34  B        34       */ "131123",
    /*  35  C        35       */ "131321",
    /*  36  D        36       */ "112313",
    /*  37  E        37       */ "132113",
    /*  38  F        38       */ "132311",
    /*  39  G        39       */ "211313",
    /*  40  H        40       */ "231113",
    /*  41  I        41       */ "231311",
    /*  42  J        42       */ "112133",
    /*  43  K        43       */ "112331",
    /*  44  L        44       */ "132131",
    /*  45  M        45       */ "113123",
    /*  46  N        46       */ "113321",
    /*  47  O        47       */ "133121",
    /*  48  P        48       */ "313121",
    /*  49  Q        49       */ "211331",
    /*  50  R        50       */ "231131",
    /*  51  S        51       */ "213113",
    /*  52  T        52       */ "213311",
    /*  53  U        53       */ "213131",
    /*  54  V        54       */ "311123",
    /*  55  W        55       */ "311321",
    /*  56  X        56       */ "331121",
    /*  57  Y        57       */ "312113",
    /*  58  Z        58       */ "312311",
    /*  59  [        59       */ "332111",
    /*  60  \        60       */ "314111",
    /*  61  ]        61       */ "221411",
    /*  62  ^        62       */ "431111",
    /*  63  _        63       */ "111224",
    /*  64  `        64       */ "111422",
    /*  65  a        65       */ "121124",
    /*  66  b        66       */ "121421",
    /*  67  c        67       */ "141122",
    /*  68  d        68       */ "141221",
    /*  69  e        69       */ "112214",
    /*  70  f        70       */ "112412",
    /*  71  g        71       */ "122114",
    /*  72  h        72       */ "122411",
    /*  73  i        73       */ "142112",
    /*  74  j        74       */ "142211",
    /*  75  k        75       */ "241211",
    /*  76  l        76       */ "221114",
    /*  77  m        77       */ "413111",
    /*  78  n        78       */ "241112",
    /*  79  o        79       */ "134111",
    /*  80  p        80       */ "111242",
    /*  81  q        81       */ "121142",
    /*  82  r        82       */ "121241",
    /*  83  s        83       */ "114212",
    /*  84  t        84       */ "124112",
    /*  85  u        85       */ "124211",
    /*  86  v        86       */ "411212",
    /*  87  w        87       */ "421112",
    /*  88  x        88       */ "421211",
    /*  89  y        89       */ "212141",
    /*  90  z        90       */ "214121",
    /*  91  {        91       */ "412121",
    /*  92  |        92       */ "111143",
    /*  93  }        93       */ "111341",
    /*  94  ~        94       */ "131141",
    /*  95  DEL      95       */ "114113",
    /*  96  FNC3     96       */ "114311",
    /*  97  FNC2     97       */ "411113",
    /*  98  Shift    98       */ "411311",
    /*  99  Code C   99       */ "113141",
    /* 100  FNC4     Code B   */ "114131",
    /* 101  Code A   Code A   */ "311141",
    /* 102  FNC1     FNC1     */ "411131",
    /* 103  Start A  Start A  */ "211412",
    /* 104  Start B  Start B  */ "211214",
    /* 105  Start C  Start C  */ "211232",
    /* 106  Stop     Stop     */ "2331112",
}};

std::size_t DigitRun(std::string_view text, std::size_t position) {
  if (position == 0) return 0;
  std::size_t run = 0;
  for (std::size_t i = position - 1; i < text.size() && IsAsciiDigit(text[i]); ++i) ++run;
  return run;
}

std::string PatternBits(std::string_view widths) {
  std::size_t total = 0;
  for (const char width : widths) total += static_cast<std::size_t>(DigitValue(width));
  std::string bits(total, '0');
  WritePatternBits(widths, bits.data());
  return bits;
}

std::vector<int> Code128Values(std::string_view text, bool gs1) {
  enum class CodeSet { B, C };
  std::vector<int> values;
  values.reserve(text.size() + 4);

  // Start: code set C pays off only for a leading run of at least 4 digits.
  CodeSet set = DigitRun(text, 1) >= 4 ? CodeSet::C : CodeSet::B;
  values.push_back(set == CodeSet::C ? kCode128StartC : kCode128StartB);

  // GS1 form: FNC1 right after the start marks the data as GS1 element strings.
  if (gs1) values.push_back(kCode128Fnc1);

  // Data: walk the text byte by byte (p is 1-based, as DigitRun counts).
  std::size_t p = 1;
  while (p <= text.size()) {
    const auto byte = static_cast<unsigned char>(text[p - 1]);
    // A group separator ends a variable-length GS1 field: FNC1 in any code set.
    if (byte == 29 && gs1) {
      values.push_back(kCode128Fnc1);
      p += 1;
      continue;
    }
    // Code set A is never used, so control bytes and DEL cannot be encoded.
    if (byte < 32 || byte > 126) return {};

    if (set == CodeSet::C) {
      if (DigitsAt(text, p, 2)) {
        values.push_back(DigitValue(text[p - 1]) * 10 + DigitValue(text[p]));
        p += 2;
      } else {
        // Leave code set C; the same byte is encoded again in code set B.
        values.push_back(kCode128CodeB);
        set = CodeSet::B;
      }
      continue;
    }

    const std::size_t run = DigitRun(text, p);
    if (run >= 4) {
      // Switch to code set C for a run of 4 or more digits; an odd run first
      // spends one digit in code set B so that the rest pairs up exactly.
      if (run % 2 == 1) {
        values.push_back(byte - 32);
        p += 1;
      }
      values.push_back(kCode128CodeC);
      set = CodeSet::C;
    } else {
      values.push_back(byte - 32);
      p += 1;
    }
  }

  // Check symbol: start value plus each following value weighted by its
  // position (1 for the first value after the start), modulo 103.
  std::size_t check = static_cast<std::size_t>(values.front());
  for (std::size_t i = 1; i < values.size(); ++i) {
    check = (check + static_cast<std::size_t>(values[i]) * (i % 103)) % 103;
  }
  values.push_back(static_cast<int>(check));

  // Stop
  values.push_back(kCode128Stop);
  return values;
}

std::string Code128Bits(std::string_view text, bool gs1) {
  const std::vector<int> values = Code128Values(text, gs1);
  if (values.empty()) return "";
  // Every symbol character is 11 modules wide and the final Stop 13.
  std::string bits(values.size() * 11 + 2, '0');
  std::size_t at = 0;
  for (int value : values) at += WritePatternBits(kCode128Patterns[static_cast<std::size_t>(value)], bits.data() + at);
  return bits;
}

}  // namespace corvane

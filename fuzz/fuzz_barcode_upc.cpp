// UPC-A, UPC-E and the EAN types with add-ons. Invariants: a UPC-A is the EAN-13 symbol of its number
// with a leading zero; a UPC-E names the same number as the UPC-A it expands to, and that UPC-A,
// given to UPC-E, gives the same symbol back; an add-on never changes the main symbol's modules.
//
// Input: the type's first letter (A: UPC-A, E: UPC-E, 3: EAN-13 add-on, 8: EAN-8 add-on), 0x01, content.
#include "FuzzInput.h"
#include "LinearFuzzChecks.h"
#include "barcode/linear/Upc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvane;
  using namespace corvane::fuzz;
  const std::vector<std::string> fields = Fields(data, size, 2);
  const char kind = fields[0].empty() ? 'A' : fields[0][0];
  const std::string content = fields.size() > 1 ? fields[1] : std::string();
  const std::string type = kind == 'E' ? "UPCE" : kind == '3' ? "EAN13ADDON" : kind == '8' ? "EAN8ADDON" : "UPCA";
  const LinearAnswer answer = RequestLinear(content, type);
  if (!answer.ok) return 0;
  const std::size_t plus = answer.texto.find('+');
  const std::string main = answer.texto.substr(0, plus);
  Require(AllDigits(main));
  if (type == "UPCA") {
    Require(main.size() == 12 && answer.bits.starts_with(RequestLinear("0" + main, "EAN13").bits));
  } else if (type == "UPCE") {
    Require(main.size() == 8 && (main[0] == '0' || main[0] == '1'));
    const std::string upcA = UpcEToUpcA(main.substr(0, 7)) + main[7];
    Require(RequestLinear(upcA, "UPCA").ok);
    Require(RequestLinear(upcA, "UPCE").bits == RequestLinear(main, "UPCE").bits);
    Require(answer.bits.starts_with(RequestLinear(main, "UPCE").bits));
  } else {
    Require(plus != std::string::npos);
    Require(answer.bits.starts_with(RequestLinear(main, type == "EAN13ADDON" ? "EAN13" : "EAN8").bits));
  }
  if (plus != std::string::npos) {
    const std::string addOn = answer.texto.substr(plus + 1);
    Require((addOn.size() == 2 || addOn.size() == 5) && AllDigits(addOn));
  }
  return 0;
}

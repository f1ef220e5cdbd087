// Interleaved 2 of 5 and ITF-14: digits only, an even count after the leading zero, 18 modules per
// digit pair between a 4-module start and a 5-module stop, bearer bars; an ITF-14 is the ITF symbol
// of its 14 digits.
#include "FuzzInput.h"
#include "LinearFuzzChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvane::fuzz;
  const std::string content(reinterpret_cast<const char*>(data), size);
  const LinearAnswer itf = RequestLinear(content, "ITF");
  if (itf.ok) {
    Require(AllDigits(content) && itf.texto.size() % 2 == 0 && itf.texto.ends_with(content));
    Require(itf.bits.size() == 4 + itf.texto.size() / 2 * 18 + 5 && itf.bearer > 0);
  }
  const LinearAnswer itf14 = RequestLinear(content, "ITF-14");
  if (itf14.ok) {
    Require(itf14.texto.size() == 14 && itf14.texto.starts_with(content.substr(0, 13)));
    Require(itf14.bits == RequestLinear(itf14.texto, "ITF").bits);
  }
  return 0;
}

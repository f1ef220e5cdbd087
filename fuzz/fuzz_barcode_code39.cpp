// Code 39 with and without its check character: the texto is the content (plus one check character),
// every character takes 16 modules but the last, and the same content differs only by that character.
#include "FuzzInput.h"
#include "LinearFuzzChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvane::fuzz;
  const std::string content(reinterpret_cast<const char*>(data), size);
  const LinearAnswer plain = RequestLinear(content, "CODE39");
  const LinearAnswer checked = RequestLinear(content, "Code 39 check");
  Require(plain.ok == checked.ok);
  if (!plain.ok) return 0;
  Require(plain.texto == content && checked.texto.size() == content.size() + 1 && checked.texto.starts_with(content));
  Require(plain.bits.size() == (content.size() + 2) * 16 - 1 && checked.bits.size() == plain.bits.size() + 16);
  return 0;
}

// Checks shared by the fuzz targets of the linear symbologies: the builder's answer to a request is
// either a refusal hash or a linear description hash that layout code can draw without further checks.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "barcode/TBarcodeUtil.h"

namespace corvane::fuzz {

inline void Require(bool holds) {
  if (!holds) __builtin_trap();
}

inline void RequireKeys(const Hash& hash, std::initializer_list<std::string_view> keys) {
  Require(hash.size() == keys.size());
  auto entry = hash.begin();
  for (std::string_view key : keys) Require((entry++)->first == key);
}

// The hash of `type` for `content`: on success its module string (which starts and ends with a bar)
// and texto, checked; on refusal empty texts and the error message.
struct LinearAnswer {
  bool ok = false;
  std::string texto, bits, error;
  int bearer = 0;
};

inline LinearAnswer RequestLinear(std::string_view content, std::string_view type) {
  const Value result = TBarcodeUtil().Crear(std::string(content), std::string(type));
  Require(result.IsHash());
  const Hash& hash = *result.HashRef();
  LinearAnswer answer;
  if (hash.Has("error")) {
    RequireKeys(hash, {"tipo", "barcodeTipo", "texto", "error"});
    answer.error = hash.Find("error")->Text();
    Require(!answer.error.empty());
    return answer;
  }
  if (hash.Has("barraPortadoraModulos")) {
    RequireKeys(hash, {"tipo", "barcodeTipo", "texto", "bits", "margenIzquierdoModulos", "margenDerechoModulos",
                       "barraPortadoraModulos", "mostrarTexto"});
    answer.bearer = static_cast<int>(hash.Find("barraPortadoraModulos")->Number());
  } else {
    RequireKeys(hash, {"tipo", "barcodeTipo", "texto", "bits", "margenIzquierdoModulos", "margenDerechoModulos",
                       "mostrarTexto"});
  }
  Require(hash.Find("margenIzquierdoModulos")->Number() > 0 && hash.Find("margenDerechoModulos")->Number() > 0);
  answer.ok = true;
  answer.texto = hash.Find("texto")->Text();
  answer.bits = hash.Find("bits")->Text();
  Require(!answer.bits.empty() && answer.bits.find_first_not_of("01") == std::string::npos &&
          answer.bits.front() == '1' && answer.bits.back() == '1');
  return answer;
}

inline bool AllDigits(std::string_view text) { return text.find_first_not_of("0123456789") == std::string_view::npos; }

}  // namespace corvane::fuzz

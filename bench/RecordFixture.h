// A realistic record: about twenty variables spelled as report fields are, texts and numbers with decimals.
#pragma once

#include "value/Value.h"

namespace corvane::bench {

inline Value MakeRecord() {
  Value record = Value::NewHash();
  Hash& h = *record.HashRef();
  h.Set("OMEMQUERY.SERIEALB", Value("07"));
  h.Set("OMEMQUERY.NUMALB", Value(22125));
  h.Set("OMEMQUERY.FECHA", Value("20260629"));
  h.Set("OMEMQUERY.CODCLI", Value("C002"));
  h.Set("OMEMQUERY.CONCEPTO", Value("ARTICULO PRUEBA"));
  h.Set("OMEMQUERY.CANTIDAD", Value::Number(3, 0));
  h.Set("OMEMQUERY.PRECIO", Value::Number(41.835, 3));
  h.Set("OMEMQUERY.IVA", Value(21));
  h.Set("OMEMQUERY.BASE", Value::Number(125.5, 2));
  h.Set("OMEMQUERY.REC", Value("S"));
  h.Set("OMEMQUERY.DTO", Value::Number(5.25, 2));
  h.Set("OMEM_PUBLICAS.RSOCIAL", Value("Dulces Tarvino SLU"));
  h.Set("OMEM_PUBLICAS.CIF", Value("B-00000000"));
  h.Set("OMEM_PUBLICAS.DIRECCION", Value("Calle de Prueba 1"));
  h.Set("OMEM_PUBLICAS.POBLACION", Value("Villaprueba"));
  h.Set("OMEM_ADEF.9__Inventariable__S_N_T__", Value("S"));
  h.Set("OMEM_ADEF.10__Fabricado__S_N_T__", Value("S"));
  h.Set("OMEMQUERY.controls", Value("S"));
  h.Set("OMEMQUERY.fabri", Value("S"));
  h.Set("TOTAL", Value::Number(1234.56, 2));
  h.Set("CLIENTE", Value("Dulces Tarvino"));
  return record;
}

inline constexpr const char* kDetailCondition =
    "(OMEM_ADEF.9__Inventariable__S_N_T__==\"T\" .AND. OMEM_ADEF.10__Fabricado__S_N_T__==\"T\") .OR. "
    "(OMEMQUERY.controls==OMEM_ADEF.9__Inventariable__S_N_T__ .AND. OMEMQUERY.fabri==OMEM_ADEF.10__Fabricado__S_N_T__) .OR. "
    "(OMEM_ADEF.9__Inventariable__S_N_T__==\"T\" .AND. OMEM_ADEF.10__Fabricado__S_N_T__==OMEMQUERY.fabri) .OR. "
    "(OMEM_ADEF.9__Inventariable__S_N_T__==OMEMQUERY.controls .AND. OMEM_ADEF.10__Fabricado__S_N_T__==\"T\")";

}  // namespace corvane::bench

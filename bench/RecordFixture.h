// A realistic record: about twenty variables spelled as report fields are, texts and numbers with decimals.
// It holds every field a bench formula reads (QTY, PRICE and VAT too), so that no row times an error value.
#pragma once

#include <string>
#include <vector>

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
  h.Set("QTY", Value(3));
  h.Set("PRICE", Value::Number(9.5, 2));
  h.Set("VAT", Value(21));
  return record;
}

// Number of distinct records the per-record benchmarks cycle through (a power of two, so the cycle is a mask).
inline constexpr std::size_t kCycledRecords = 1024;

// `count` records of MakeRecord's layout (same keys, same order) whose values change from one record to the
// next as a report's lines do: rates of 21, 10 and 4 %, amounts, quantities, customers, names and the S/T
// flags of the detail condition. Quantities run from 0 to 9, so both branches of `QTY > 0` are taken. Record 0
// is MakeRecord() itself.
inline std::vector<Value> MakeRecords(std::size_t count = kCycledRecords) {
  std::vector<Value> records;
  records.reserve(count);
  records.push_back(MakeRecord());
  for (std::size_t i = 1; i < count; ++i) {
    const auto n = static_cast<long long>(i);
    Value record = MakeRecord();
    Hash& h = *record.HashRef();
    static constexpr int kRates[] = {21, 10, 4, 21};
    h.Set("OMEMQUERY.NUMALB", Value(22125 + n / 4));
    h.Set("OMEMQUERY.CODCLI", Value("C" + std::to_string(100 + n / 8 % 200)));
    h.Set("OMEMQUERY.CONCEPTO", Value("ARTICULO " + std::to_string(n * 7 % 1000)));
    h.Set("OMEMQUERY.CANTIDAD", Value::Number(double(n % 9 + 1), 0));
    h.Set("OMEMQUERY.PRECIO", Value::Number(double(n * 4391 % 90000) / 1000.0, 3));
    h.Set("OMEMQUERY.IVA", Value(kRates[n % 4]));
    h.Set("OMEMQUERY.BASE", Value::Number(double(n * 3571 % 500000) / 100.0, 2));
    h.Set("OMEMQUERY.DTO", Value::Number(double(n % 20) / 4.0, 2));
    h.Set("OMEM_PUBLICAS.RSOCIAL", Value("Cliente " + std::to_string(n * 13 % 997) + " SL"));
    h.Set("OMEM_PUBLICAS.CIF", Value("B-" + std::to_string(10000000 + n * 7919 % 89999999)));
    h.Set("OMEM_ADEF.9__Inventariable__S_N_T__", Value(n % 3 == 0 ? "T" : "S"));
    h.Set("OMEM_ADEF.10__Fabricado__S_N_T__", Value(n % 5 == 0 ? "T" : "S"));
    h.Set("OMEMQUERY.controls", Value(n % 2 == 0 ? "S" : "T"));
    h.Set("TOTAL", Value::Number(double(n * 7919 % 1000000) / 100.0, 2));
    h.Set("QTY", Value(static_cast<int>(n % 10)));
    h.Set("PRICE", Value::Number(double(n * 6151 % 100000) / 100.0, 2));
    h.Set("VAT", Value(kRates[(n + 1) % 4]));
    records.push_back(std::move(record));
  }
  return records;
}

inline constexpr const char* kDetailCondition =
    "(OMEM_ADEF.9__Inventariable__S_N_T__==\"T\" .AND. OMEM_ADEF.10__Fabricado__S_N_T__==\"T\") .OR. "
    "(OMEMQUERY.controls==OMEM_ADEF.9__Inventariable__S_N_T__ .AND. OMEMQUERY.fabri==OMEM_ADEF.10__Fabricado__S_N_T__) "
    ".OR. "
    "(OMEM_ADEF.9__Inventariable__S_N_T__==\"T\" .AND. OMEM_ADEF.10__Fabricado__S_N_T__==OMEMQUERY.fabri) .OR. "
    "(OMEM_ADEF.9__Inventariable__S_N_T__==OMEMQUERY.controls .AND. OMEM_ADEF.10__Fabricado__S_N_T__==\"T\")";

}  // namespace corvane::bench

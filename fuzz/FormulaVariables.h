// The fixed variable hash the formula targets evaluate against: plain fields, formula variables that refer
// to each other (and to themselves), nested hashes, dates and texts holding NUL bytes.
#pragma once

#include "value/Value.h"

namespace corvane::fuzz {

inline Value FormulaVariables() {
  Value vars = Value::NewHash();
  Hash& h = *vars.HashRef();
  h.Set("TOTAL", Value::Number(1234.56, 2));
  h.Set("CLIENTE", Value("Dulces Tarvino"));
  h.Set("NUM", Value(20));
  h.Set("NEG", Value(-15));
  h.Set("FECHA", Value("2026-06-28"));
  h.Set("DIA", Value(DateValue{JulianDayFromCivil(2026, 6, 29)}));
  h.Set("NULO", Value());
  h.Set("BIN", Value(std::string("a\0b\xff", 4)));
  h.Set("OMEMQUERY.IVA", Value(21));
  h.Set("OMEMQUERY.BASE", Value::Number(125.5, 1));
  h.Set("OMEMQUERY.REC", Value("S"));
  h.Set("VAR.A", Value("VAR.B + 1"));
  h.Set("VAR.B", Value("VAR.A + 1"));
  h.Set("VAR.SELF", Value("VAR.SELF + VAR.SELF"));
  h.Set("VAR.OK", Value("TOTAL * 2"));
  h.Set("SUM.X", Value("Sum(TOTAL)"));
  Value nested = Value::NewHash();
  nested.HashRef()->Set("inner", Value::NewArray({Value(1), Value("x")}));
  h.Set("NESTED", nested);
  return vars;
}

}  // namespace corvane::fuzz

// Number formatting and date readings with fuzzed texts and numbers.
#include "FuzzInput.h"
#include "funciones/TFuncFormulas.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvane;
  const std::vector<std::string> fields = fuzz::Fields(data, size, 4);
  const Value x = fuzz::ValueFromField(fields[0]);
  const Value a = fields.size() > 1 ? fuzz::ValueFromField(fields[1]) : Value();
  const Value b = fields.size() > 2 ? fuzz::ValueFromField(fields[2]) : Value();
  const Value text(fields[0]);
  TFuncFormulas library;
  (void)library.Transform(x, a);
  (void)library.Transform(text, Value(fields.size() > 1 ? fields[1] : std::string()));
  (void)library.Str(x, a, b);
  (void)library.Round(x, a);
  (void)library.SToD(text);
  (void)library.CToD(text);
  (void)library.DToC(x);
  (void)library.DToS(text);
  (void)library.Hour(text);
  (void)library.Year(x);
  (void)library.DateDifference(x, a);
  (void)library.AddDays(text, a);
  (void)library.DateYMD(x, a, b);
  (void)FixedPointText(NumericReading(x).value, NumericReading(a).decimals % 64, 30);
  return 0;
}

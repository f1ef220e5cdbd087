// A fuzzed function name with a fuzzed argument list of mixed kinds, straight into the library's dispatcher.
#include "FuzzInput.h"
#include "funciones/TFuncFormulas.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvane;
  static auto library = [] {
    auto lib = TFuncFormulas::New();
    lib->Create();
    return lib;
  }();
  const std::vector<std::string> fields = fuzz::Fields(data, size, 7);
  Array args;
  for (std::size_t i = 1; i < fields.size(); ++i) args.push_back(fuzz::ValueFromField(fields[i]));
  (void)library->Ejecutar(Value(fields[0]), Value::NewArray(args));
  (void)library->Ejecutar(std::string_view(fields[0]), std::span<const Value>(args));
  if (library->hTransformPlanCache.size() > 10000) library->hTransformPlanCache.clear();  // bound the corpus run
  return 0;
}

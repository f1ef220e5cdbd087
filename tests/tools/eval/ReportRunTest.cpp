// The report run that eval --records and the workbench share: what the engine is given for each record.
#include "eval/ReportRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/JsonInput.h"
#include "formats/JsonOutput.h"

namespace corvane_tool {
namespace {

using corvane::Value;

// Keeps what it was set with, as JSON at the moment it was set.
class RecordingEngine : public EvalEngine {
 public:
  std::string options;
  std::string state;

  void SetOpciones(const Value& v) override { options = ValueToJson(v); }
  void SetEstadoEjecucion(const Value& v) override { state = ValueToJson(v); }
  Value Evaluate(const Value&, const Value&, bool) override { return Value(); }
  [[nodiscard]] const std::string& LastError() const override { return lastError_; }
  void ResetLastError() override {}

 private:
  std::string lastError_;
};

Value Json(const std::string& text) {
  JsonParseResult parsed = ParseJsonValue(text);
  EXPECT_TRUE(parsed.ok) << text << ": " << parsed.message;
  return parsed.value;
}

TEST(ReportRun, EachRecordGetsItsPlaceItsNeighboursAndItsVariables) {
  RecordingEngine engine;
  EvalInputs inputs;
  inputs.variables = Json(R"({"RATE": 2, "A": 0})");
  inputs.options = Json(R"({"cProjectPath": "/p"})");
  inputs.state = Json(R"({"nPaginaActual": 3})");
  const Value records = Json(R"([{"A": 1}, {"A": 2}])");
  // Three records in the run, two read so far: the second has no next record yet.
  ReportRun run(engine, inputs, records, 3);
  EXPECT_EQ(engine.options, R"({"cProjectPath":"/p","aRegistrosDetalleRuntime":[{"A":1},{"A":2}]})");
  run.SetState("nTotalPaginas", Value::Integer(4));

  struct Case {
    long long index;
    std::string state;
    std::string variables;
  };
  const Case cases[] = {
      {0,
       R"({"nPaginaActual":3,"nTotalPaginas":4,"nIndiceRegistro":0,"nTotalRegistros":3,)"
       R"("hRegistroAnterior":{},"hRegistroSiguiente":{"A":2}})",
       R"({"RATE":2,"A":1})"},
      {1,
       R"({"nPaginaActual":3,"nTotalPaginas":4,"nIndiceRegistro":1,"nTotalRegistros":3,)"
       R"("hRegistroAnterior":{"A":1},"hRegistroSiguiente":{}})",
       R"({"RATE":2,"A":2})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    const Value variables = run.Enter(c.index);
    EXPECT_EQ(engine.state, c.state);
    EXPECT_EQ(ValueToJson(variables), c.variables);
  }
}

// The workbench without records: the record control's index is set as it is, without neighbours, and the
// variables are those under every record.
TEST(ReportRun, WithoutRecordsTheIndexIsSetAsGivenWithoutNeighbours) {
  RecordingEngine engine;
  EvalInputs inputs;
  inputs.variables = Json(R"({"RATE": 2})");
  ReportRun run(engine, inputs, Value::NewArray(), 0);
  for (const long long index : {-1LL, 0LL, 5LL}) {
    SCOPED_TRACE(index);
    const Value variables = run.Enter(index);
    EXPECT_EQ(engine.state, R"({"nIndiceRegistro":)" + std::to_string(index) +
                                R"(,"nTotalRegistros":0,"hRegistroAnterior":{},"hRegistroSiguiente":{}})");
    EXPECT_EQ(ValueToJson(variables), R"({"RATE":2})");
  }
}

TEST(ReportRun, RecordsAppendedLaterAreDetailRecordsAndWithoutBaseVariablesTheRecordIsTheHash) {
  RecordingEngine engine;
  const Value records = Value::NewArray();
  ReportRun run(engine, EvalInputs{}, records, 2);
  EXPECT_EQ(engine.options, R"({"aRegistrosDetalleRuntime":[]})");
  records.ArrayRef()->push_back(Json(R"({"A": 1})"));
  records.ArrayRef()->push_back(Json(R"({"A": 2})"));
  const Value variables = run.Enter(1);
  EXPECT_EQ(engine.state, R"({"nIndiceRegistro":1,"nTotalRegistros":2,"hRegistroAnterior":{"A":1},)"
                          R"("hRegistroSiguiente":{}})");
  EXPECT_EQ(variables.HashRef(), (*records.ArrayRef())[1].HashRef());  // the record itself, not a copy
}

}  // namespace
}  // namespace corvane_tool

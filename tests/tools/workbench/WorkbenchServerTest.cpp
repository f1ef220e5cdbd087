// The workbench server over real HTTP on an ephemeral loopback port: the API's answers and its safety rules.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "cli/ExitCodes.h"
#include "evaluador/Scanner.h"
#include "formats/TemplateFile.h"
#include "platform/RuntimeError.h"
#include "tools/ToolTestSupport.h"
#include "tools/workbench/RawHttp.h"
#include "workbench/WorkbenchApi.h"
#include "workbench/WorkbenchServer.h"

namespace corvane_tool {
namespace {

using Json = nlohmann::json;
using corvane::Value;

constexpr const char* kRecordsCsv = "QTY,PRICE,CUSTOMER\n2,10.50,ACME\n3,4.25,Globex\n1,99.00,Initech\n";

class Workbench : public ::testing::Test {
 protected:
  // Starts a server over `setup` (the sample records above unless the test gave others).
  void Start(WorkbenchSetup setup = {}) {
    if (setup.records.ArrayRef()->empty()) {
      std::string problem;
      ASSERT_TRUE(ParseSampleRecords(kRecordsCsv, true, {}, setup.records, problem)) << problem;
    }
    api_ = std::make_unique<WorkbenchApi>(std::move(setup));
    server_ = std::make_unique<WorkbenchServer>(*api_);
    std::string problem;
    ASSERT_TRUE(server_->Bind("127.0.0.1", 0, problem)) << problem;
    server_->Start();
    client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->port());
    client_->set_read_timeout(30, 0);
    origin_ = "http://127.0.0.1:" + std::to_string(server_->port());
  }

  httplib::Result Post(const std::string& path, const std::string& body, httplib::Headers headers = {}) {
    if (headers.find("Origin") == headers.end()) headers.emplace("Origin", origin_);
    return client_->Post(path.c_str(), headers, body, "application/json");
  }
  Json PostJson(const std::string& path, const Json& body, int expectedStatus = 200) {
    const httplib::Result result = Post(path, body.dump());
    EXPECT_TRUE(result);
    if (!result) return Json();
    EXPECT_EQ(result->status, expectedStatus) << result->body;
    return Json::parse(result->body);
  }
  static Json Formulas(std::initializer_list<std::pair<const char*, const char*>> named) {
    Json list = Json::array();
    for (const auto& [name, formula] : named) list.push_back({{"name", name}, {"formula", formula}});
    return list;
  }

  std::unique_ptr<WorkbenchApi> api_;
  std::unique_ptr<WorkbenchServer> server_;
  std::unique_ptr<httplib::Client> client_;
  std::string origin_;
};

TEST_F(Workbench, EvaluatesEveryFormulaOnEveryRecordWithHintsAndDrawings) {
  Start();
  const Json reply = PostJson("/api/evaluate", {{"formulas", Formulas({{"VAR.NETO", "QTY * PRICE"},
                                                                       {"Net", "VAR.NETO + 1"},
                                                                       {"Who", "CUSTOMR"},
                                                                       {"Position", "Recno() * 10 + Page()"},
                                                                       {"Code", "Barcode(CUSTOMER, \"QR\")"}})},
                                                {"state", {{"page", 2}, {"pages", 3}}}});
  ASSERT_EQ(reply["rows"].size(), 3u);
  EXPECT_TRUE(reply["complete"].get<bool>());
  EXPECT_EQ(reply["evaluated"], 15);
  const std::string expectedNet[] = {"22", "13.75", "100"};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const Json& row = reply["rows"][i];
    SCOPED_TRACE(row.dump());
    EXPECT_EQ(row[1]["v"], expectedNet[i]);  // the formula variable of the same request, per record
    EXPECT_EQ(row[2]["k"], "text");
    EXPECT_NE(row[2]["e"].get<std::string>().find("CUSTOMR"), std::string::npos);   // an error value...
    EXPECT_NE(row[2]["h"].get<std::string>().find("CUSTOMER"), std::string::npos);  // ...with the closest name
    EXPECT_EQ(row[3]["v"], std::to_string((i + 1) * 10 + 2));  // the record's position and the page control
    EXPECT_EQ(row[4]["k"], "hash");
    EXPECT_NE(row[4]["svg"].get<std::string>().find("<svg"), std::string::npos);
  }
  EXPECT_EQ(reply["rows"][1][4]["v"], "Globex");
}

TEST_F(Workbench, ARefusedBarcodeCellReadsAsItsErrorNotAsItsHash) {
  Start();
  const Json reply = PostJson("/api/evaluate", {{"formulas", Formulas({{"EAN", "Barcode(\"12AB\", \"EAN13\")"}})}});
  const Json& cell = reply["rows"][0][0];
  SCOPED_TRACE(cell.dump());
  ASSERT_TRUE(cell.contains("e"));
  EXPECT_EQ(cell["v"], cell["e"]);
  EXPECT_FALSE(cell["e"].get<std::string>().empty());
  EXPECT_EQ(cell["v"].get<std::string>().find('{'), std::string::npos);  // never the hash's JSON
  EXPECT_FALSE(cell.contains("svg"));
}

TEST_F(Workbench, WithoutRecordsTheVariablesAloneAreOneRow) {
  WorkbenchSetup setup;
  setup.inputs.variables.HashRef()->Set("TOTAL", Value::Number(1234.56, 2));
  setup.records = Value::NewArray();
  api_ = std::make_unique<WorkbenchApi>(std::move(setup));
  const ApiReply reply = api_->Handle("POST", "/api/evaluate", R"({"formulas":[{"name":"a","formula":"TOTAL * 2"}]})");
  ASSERT_EQ(reply.status, 200) << reply.body;
  const Json json = Json::parse(reply.body);
  ASSERT_EQ(json["rows"].size(), 1u);
  EXPECT_EQ(json["rows"][0][0]["v"], "2469.12");
}

TEST_F(Workbench, RefusesForeignHostsAndOriginsAndBodiesThatAreNotJson) {
  Start();
  const std::string port = std::to_string(server_->port());
  struct Case {
    const char* what;
    std::string host;
    std::string origin;
    int status;
  };
  const Case cases[] = {
      {"the served address", "127.0.0.1:" + port, "", 200},
      {"its loopback name", "localhost:" + port, "http://localhost:" + port, 200},
      {"a rebound name", "attacker.example:" + port, "", 403},
      {"another port", "127.0.0.1:1", "", 403},
      {"no Host at all", "", "", 403},
      {"a foreign page", "127.0.0.1:" + port, "http://attacker.example", 403},
      {"a sandboxed page", "127.0.0.1:" + port, "null", 403},
      {"https to the same address", "127.0.0.1:" + port, "https://127.0.0.1:" + port, 403},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A raw request, so that the Host header is exactly what a browser under attack would send.
    httplib::Headers headers{{"Host", c.host}};
    if (!c.origin.empty()) headers.emplace("Origin", c.origin);
    const httplib::Result get = client_->Get("/api/session", headers);
    ASSERT_TRUE(get);
    EXPECT_EQ(get->status, c.status) << get->body;
    const httplib::Result post = client_->Post("/api/evaluate", headers, R"({"formulas":[]})", "application/json");
    ASSERT_TRUE(post);
    EXPECT_EQ(post->status, c.status) << post->body;
  }
  // A form post from anywhere (no preflight) is refused for its content type.
  const httplib::Result form = client_->Post("/api/evaluate", httplib::Headers{}, "formulas=x", "text/plain");
  ASSERT_TRUE(form);
  EXPECT_EQ(form->status, 415);
}

TEST_F(Workbench, RefusesOversizedBodiesAndDeepOrMalformedRequests) {
  Start();
  const httplib::Result big = Post("/api/evaluate", std::string(kMaxRequestBytes + 1, ' '));
  ASSERT_TRUE(big);
  EXPECT_EQ(big->status, 413);

  const struct {
    const char* what;
    std::string body;
    int status;
  } cases[] = {
      {"not JSON", "{formulas", 400},
      {"not an object", "[1, 2]", 400},
      {"deeply nested", std::string(100000, '[') + std::string(100000, ']'), 400},
      {"formulas not a list", R"({"formulas": "QTY"})", 400},
      {"a formula not a text", R"({"formulas": [{"name": "a", "formula": 3}]})", 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const httplib::Result result = Post("/api/evaluate", c.body);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, c.status) << result->body;
    EXPECT_TRUE(Json::accept(result->body));
  }
  Json many = Json::array();
  for (std::size_t i = 0; i <= kMaxFormulasPerRequest; ++i) many.push_back({{"name", "f"}, {"formula", "1"}});
  PostJson("/api/evaluate", {{"formulas", many}}, 413);
  // The server is still there.
  EXPECT_EQ(PostJson("/api/evaluate", {{"formulas", Formulas({{"a", "QTY"}})}})["rows"][2][0]["v"], "1");
}

TEST_F(Workbench, ChunkedBodiesCountAgainstTheSameCap) {
  Start();
  const std::string headers =
      "Origin: " + origin_ + "\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n";
  {
    raw_http::Socket small(server_->port());
    const std::string body = R"({"formulas":[{"name":"a","formula":"QTY * 2"}]})";
    char size[16];
    std::snprintf(size, sizeof(size), "%zx", body.size());
    ASSERT_TRUE(small.Send(raw_http::Request("POST", "/api/evaluate", server_->port(), headers) + size + "\r\n" + body +
                           "\r\n0\r\n\r\n"));
    const std::string answer = small.Receive();
    EXPECT_EQ(raw_http::StatusOf(answer), 200) << answer;
    EXPECT_NE(answer.find(R"([[{"v":"4")"), std::string::npos) << answer;
  }
  // Chunks of 64 KiB, well past the cap: refused once over it, the rest never read into memory.
  raw_http::Socket big(server_->port());
  ASSERT_TRUE(big.Send(raw_http::Request("POST", "/api/evaluate", server_->port(), headers)));
  const std::string chunk = "10000\r\n" + std::string(0x10000, ' ') + "\r\n";
  std::size_t sent = 0;
  while (sent < 4 * kMaxRequestBytes && big.Send(chunk)) sent += 0x10000;
  const std::string answer = big.Receive();
  EXPECT_EQ(raw_http::StatusOf(answer), 413) << answer.substr(0, 300);
  EXPECT_NE(answer.find("longer than"), std::string::npos);
  EXPECT_LT(sent, 4 * kMaxRequestBytes);  // the server stopped taking the body
  EXPECT_EQ(PostJson("/api/evaluate", {{"formulas", Formulas({{"a", "QTY"}})}})["rows"].size(), 3u);
}

TEST_F(Workbench, HeadersAreReadStrictly) {
  Start();
  const int port = server_->port();
  const std::string host = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
  const std::string origin = "Origin: " + origin_ + "\r\n";
  const std::string json = "Content-Type: application/json\r\n";
  const std::string evaluate = R"({"formulas":[{"name":"a","formula":"1"}]})";
  const struct {
    const char* what;
    std::string request;
    int status;
    const char* allow;
  } cases[] = {
      {"two Host headers", raw_http::Request("GET", "/api/session", port, "Host: attacker.example\r\n"), 400, ""},
      {"the served Host twice", raw_http::Request("GET", "/api/session", port, host), 400, ""},
      {"two Origin headers", raw_http::Request("GET", "/api/session", port, origin + "Origin: http://x.example\r\n"),
       400, ""},
      {"a media type that only begins alike",
       raw_http::Request("POST", "/api/evaluate", port, "Content-Type: application/jsonx\r\n", evaluate), 415, ""},
      {"the media type in capitals",
       raw_http::Request("POST", "/api/evaluate", port, "Content-Type: Application/JSON\r\n", evaluate), 200, ""},
      {"with a charset",
       raw_http::Request("POST", "/api/evaluate", port, "Content-Type: application/json; charset=utf-8\r\n", evaluate),
       200, ""},
      {"two content types",
       raw_http::Request("POST", "/api/evaluate", port, json + "Content-Type: text/plain\r\n", evaluate), 415, ""},
      {"DELETE on an API path", raw_http::Request("DELETE", "/api/session", port, ""), 405, "GET"},
      {"PATCH on the template", raw_http::Request("PATCH", "/api/template", port, json, "{}"), 405, "GET, PUT"},
      {"GET on an API path that takes a body", raw_http::Request("GET", "/api/evaluate", port, ""), 405, "POST"},
      {"DELETE on a path that is none", raw_http::Request("DELETE", "/api/nothing", port, ""), 404, ""},
      {"POST on the page", raw_http::Request("POST", "/", port, json, "{}"), 405, "GET, HEAD"},
      {"a length and chunks at once",
       raw_http::Request("POST", "/api/evaluate", port, json + "Transfer-Encoding: chunked\r\n", evaluate), 400, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    raw_http::Socket socket(port);
    ASSERT_TRUE(socket.Send(c.request));
    const std::string answer = socket.Receive();
    EXPECT_EQ(raw_http::StatusOf(answer), c.status) << answer;
    if (*c.allow != '\0') {
      EXPECT_NE(answer.find(std::string("Allow: ") + c.allow + "\r\n"), std::string::npos) << answer;
    }
  }
}

TEST_F(Workbench, RecordsTooLargeToShowAreRefusedAndTheSessionKeepsItsOwn) {
  WorkbenchSetup setup;
  std::string problem;
  ASSERT_TRUE(ParseSampleRecords(kRecordsCsv, true, {}, setup.records, problem)) << problem;
  WorkbenchApi api(std::move(setup));
  // 2,000 records whose field names all differ: a table of four million cells.
  std::string lines;
  for (int i = 0; i < 2000; ++i) lines += "{\"F" + std::to_string(i) + "\": " + std::to_string(i) + "}\n";
  const ApiReply refused = api.Handle("POST", "/api/records", Json{{"format", "jsonl"}, {"text", lines}}.dump());
  EXPECT_EQ(refused.status, 413);
  EXPECT_NE(refused.body.find("2000 records by 2000 fields"), std::string::npos) << refused.body;
  EXPECT_LT(refused.body.size(), 1000u);
  const ApiReply session = api.Handle("GET", "/api/session", "");
  ASSERT_EQ(session.status, 200);
  EXPECT_EQ(Json::parse(session.body)["records"]["count"], 3);

  // Cells of 2,000 bytes, 64 to a record: the answer stops at its bound, as it stops at its time budget.
  // The budget is made generous so that a slow (sanitized) build reaches the byte bound first.
  WorkbenchSetup patient;
  patient.workBudget = std::chrono::minutes(5);
  WorkbenchApi wide_api(std::move(patient));
  std::string csv = "N\n";
  for (int i = 0; i < 400; ++i) csv += std::to_string(i) + "\n";
  ASSERT_EQ(wide_api.Handle("POST", "/api/records", Json{{"format", "csv"}, {"text", csv}}.dump()).status, 200);
  Json wide = Json::array();
  for (std::size_t i = 0; i < kMaxFormulasPerRequest; ++i) {
    wide.push_back({{"name", "f" + std::to_string(i)}, {"formula", "Str(N, 2000)"}});
  }
  const ApiReply evaluated = wide_api.Handle("POST", "/api/evaluate", Json{{"formulas", wide}}.dump());
  ASSERT_EQ(evaluated.status, 200);
  EXPECT_LT(evaluated.body.size(), kMaxReplyBytes + (1u << 20));
  const Json reply = Json::parse(evaluated.body);
  EXPECT_FALSE(reply["complete"].get<bool>());
  EXPECT_NE(reply["reason"].get<std::string>().find("answer of"), std::string::npos) << reply["reason"];
}

TEST_F(Workbench, RuntimeErrorsAreAnsweredInTheirCellWhateverHandlerTheProcessHas) {
  static std::atomic<int> handled{0};
  const corvane::RuntimeErrorHandler previous = corvane::GetRuntimeErrorHandler();
  // An embedder's handler ends its process; this one lets the test see that it was reached.
  corvane::SetRuntimeErrorHandler([](const corvane::RuntimeError& error) {
    ++handled;
    throw error;
  });
  WorkbenchApi api{WorkbenchSetup{}};
  const ApiReply reply =
      api.Handle("POST", "/api/evaluate", R"json({"formulas":[{"name":"a","formula":"NULL() > NULL()"}]})json");
  corvane::SetRuntimeErrorHandler(previous);
  EXPECT_EQ(handled.load(), 0);
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_NE(Json::parse(reply.body)["rows"][0][0]["e"].get<std::string>().find("[Argument error"), std::string::npos)
      << reply.body;
}

TEST_F(Workbench, DeepAndTooLongFormulasAreRefusedWithoutHarmingTheOthers) {
  Start();
  const std::string deep = std::string(kMaxFormulaNesting + 1, '(') + "1" + std::string(kMaxFormulaNesting + 1, ')');
  const std::string deepInQuotes = "\"" + std::string(500, '(') + "\"";  // parentheses in a literal are text
  const std::string longFormula = "\"" + std::string(kMaxFormulaBytes, 'x') + "\"";
  const Json reply =
      PostJson("/api/evaluate", {{"formulas", Json::array({{{"name", "deep"}, {"formula", deep}},
                                                           {{"name", "long"}, {"formula", longFormula}},
                                                           {{"name", "quoted"}, {"formula", deepInQuotes}},
                                                           {{"name", "fine"}, {"formula", "QTY + 1"}}})}});
  EXPECT_NE(reply["columns"][0]["refused"].get<std::string>().find("nests"), std::string::npos);
  EXPECT_NE(reply["columns"][1]["refused"].get<std::string>().find("longer than"), std::string::npos);
  EXPECT_EQ(reply["columns"][2]["refused"], "");
  EXPECT_TRUE(reply["rows"][0][0].is_null());
  EXPECT_EQ(reply["rows"][0][2]["v"], std::string(500, '('));
  EXPECT_EQ(reply["rows"][0][3]["v"], "3");
  EXPECT_NE(PostJson("/api/explain", {{"formula", deep}}, 422)["error"].get<std::string>().find("nests"),
            std::string::npos);
  PostJson("/api/explain", {{"formula", longFormula}}, 422);
  // Deep nesting the parentheses do not show (a chain of NOTs) is bounded by the engine itself.
  std::string nots;
  for (int i = 0; i < 1000; ++i) nots += "NOT ";
  const Json chain = PostJson("/api/evaluate", {{"formulas", Formulas({{"nots", (nots + "QTY").c_str()}})}});
  EXPECT_EQ(chain["rows"].size(), 3u);
  PostJson("/api/explain", {{"formula", nots + "QTY"}});
}

// The nesting bound reads a formula as the engine does: in a literal a backslash is a byte like any other and
// only the same quote closes it. So "\"" is a literal \ and the next quote opens a literal that holds the
// parentheses after it, while "\" + (((... has its parentheses outside any literal.
TEST_F(Workbench, NestingIsCountedByTheEngineScannersQuoteRule) {
  Start();
  const std::string inLiteral = "\"\\\"\" + " + std::string(2000, '(');
  const std::string outside =
      "\"\\\" + " + std::string(kMaxFormulaNesting + 1, '(') + "1" + std::string(kMaxFormulaNesting + 1, ')');
  const Json reply = PostJson(
      "/api/evaluate", {{"formulas", Formulas({{"inLiteral", inLiteral.c_str()}, {"outside", outside.c_str()}})}});
  EXPECT_EQ(reply["columns"][0]["refused"], "");
  EXPECT_NE(reply["rows"][0][0]["v"].get<std::string>().find("[Expresion no valida"), std::string::npos);
  EXPECT_NE(reply["columns"][1]["refused"].get<std::string>().find("nests"), std::string::npos);
  EXPECT_EQ(corvane::DeepestParentheses(inLiteral), 0u);
}

TEST_F(Workbench, EvaluationStopsAtItsTimeBudget) {
  WorkbenchSetup setup;
  setup.workBudget = std::chrono::milliseconds(50);
  std::string csv = "N\n";
  for (int i = 0; i < 5000; ++i) csv += std::to_string(i) + "\n";
  std::string problem;
  ASSERT_TRUE(ParseSampleRecords(csv, true, {}, setup.records, problem)) << problem;
  Start(std::move(setup));
  // Each evaluation builds a text of a million bytes: far more work than the budget allows.
  const auto started = std::chrono::steady_clock::now();
  const Json reply =
      PostJson("/api/evaluate", {{"formulas", Formulas({{"big", "Len(Str(N, 1000000))"}, {"small", "N"}})}});
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_FALSE(reply["complete"].get<bool>());
  EXPECT_LT(reply["evaluated"].get<int>(), 10000);
  EXPECT_NE(reply["reason"].get<std::string>().find("50 ms"), std::string::npos);
  EXPECT_LT(took, std::chrono::seconds(20));  // generous: a bound, not a speed figure
}

// The budget holds inside one cell too: a formula still running at the deadline stops there.
TEST_F(Workbench, ALongFormulaStopsAtTheBudgetWithinItsCell) {
  WorkbenchSetup setup;
  setup.workBudget = std::chrono::milliseconds(50);
  Start(std::move(setup));
  std::string formula = "0";
  for (int i = 0; i < 120; ++i) formula += " + At(\"x\", Str(1, 16000000))";  // a second or more of work
  const auto started = std::chrono::steady_clock::now();
  const Json reply = PostJson("/api/evaluate", {{"formulas", Formulas({{"long", formula.c_str()}})}});
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(reply["rows"][0][0]["v"].get<std::string>().rfind("[Evaluacion cancelada: ", 0), 0u);
  EXPECT_LT(took, std::chrono::seconds(20));  // generous: a bound, not a speed figure
}

TEST_F(Workbench, FileReadsStayBeneathTheServedFolder) {
  const std::filesystem::path root = std::filesystem::path(::testing::TempDir()) / "workbench-root";
  std::filesystem::create_directories(root / "notes");
  std::ofstream(root / "notes" / "inside.txt") << "inside";
  std::ofstream(root.parent_path() / "outside.txt") << "outside";
  WorkbenchSetup setup;
  setup.files = corvane::FilePolicy::Beneath(root.string());
  Start(std::move(setup));
  const Json reply = PostJson("/api/evaluate", {{"formulas", Formulas({{"in", "LoadFile('notes/inside.txt', 'none')"},
                                                                       {"up", "LoadFile('../outside.txt', 'none')"},
                                                                       {"abs", "LoadFile('/etc/passwd', 'none')"},
                                                                       {"memo", "cv_MemoRead('../outside.txt')"}})}});
  const Json& row = reply["rows"][0];
  EXPECT_EQ(row[0]["v"], "inside");
  EXPECT_EQ(row[1]["v"], "none");
  EXPECT_EQ(row[2]["v"], "none");
  EXPECT_EQ(row[3]["v"].get<std::string>().find("outside"), std::string::npos);
}

TEST_F(Workbench, ExplainsTheFormulaAndListsLikelyMistakes) {
  Start();
  const Json plan = PostJson("/api/explain", {{"formula", "IF(QTY > 1, PRICE, 0)"}});
  EXPECT_TRUE(plan["plan"]["compiled"].get<bool>());
  EXPECT_FALSE(plan["accumulator"]["reduces"].get<bool>());
  EXPECT_NE(plan["accumulator"]["reason"].get<std::string>().find("qualified"), std::string::npos) << plan;
  EXPECT_TRUE(plan["mistakes"].empty()) << plan;
  const Json accumulator = PostJson("/api/explain", {{"formula", "IF(LINEA.QTY > 1, LINEA.PRICE, 0)"}});
  EXPECT_TRUE(accumulator["accumulator"]["reduces"].get<bool>()) << accumulator;
  const Json mistakes = PostJson("/api/explain", {{"formula", "IF(QTY = 1, PRICES, 0)"}, {"record", 1}});
  std::string messages;
  for (const Json& m : mistakes["mistakes"]) messages += m["message"].get<std::string>() + "\n";
  EXPECT_NE(messages.find("=="), std::string::npos) << messages;      // a single "=" where "==" was meant
  EXPECT_NE(messages.find("PRICES"), std::string::npos) << messages;  // a name the sample record lacks
}

TEST_F(Workbench, LoadsPastedRecordsAndNamesTheFaultyLine) {
  Start();
  const Json loaded =
      PostJson("/api/records", {{"format", "jsonl"}, {"text", "{\"A\": 1}\n\n{\"A\": 2, \"B\": \"x\"}\n"}});
  EXPECT_EQ(loaded["count"], 2);
  EXPECT_EQ(loaded["fields"], Json::array({"A", "B"}));
  EXPECT_EQ(PostJson("/api/evaluate", {{"formulas", Formulas({{"s", "Sum(A)"}})}})["rows"][1][0]["v"], "3");
  const Json bad = PostJson("/api/records", {{"format", "csv"}, {"text", "A,B\n1,2\n\"open,3\n"}}, 422);
  EXPECT_NE(bad["error"].get<std::string>().find("line 3"), std::string::npos) << bad;
  // A refused load keeps the records there were.
  EXPECT_EQ(PostJson("/api/evaluate", {{"formulas", Formulas({{"a", "A"}})}})["rows"].size(), 2u);
  PostJson("/api/records", {{"format", "xml"}, {"text", ""}}, 400);

  // A spreadsheet's export: ';' detected and said, decimal commas and day-first dates read as asked.
  const Json european = PostJson("/api/records", {{"format", "csv"},
                                                  {"text", "QTY;PRICE;DAY\n3;0,45;29/06/2026\n"},
                                                  {"dateColumns", {"DAY"}},
                                                  {"decimalComma", true},
                                                  {"dateFormat", "dd/mm/yyyy"}});
  ASSERT_EQ(european["notices"].size(), 1u) << european;
  EXPECT_NE(european["notices"][0].get<std::string>().find("';'-separated"), std::string::npos);
  EXPECT_EQ(PostJson("/api/evaluate", {{"formulas", Formulas({{"a", "QTY * PRICE"}, {"d", "DToS(DAY)"}})}})["rows"][0],
            Json::parse(R"([{"v":"1.35","k":"number"},{"v":"20260629","k":"text"}])"));
  const Json plain = PostJson("/api/records", {{"format", "csv"}, {"text", "QTY;PRICE\n3;0,45\n"}, {"delimiter", ";"}});
  ASSERT_EQ(plain["notices"].size(), 1u) << plain;
  EXPECT_NE(plain["notices"][0].get<std::string>().find("--decimal-comma"), std::string::npos);
  PostJson("/api/records", {{"format", "csv"}, {"text", "A\n1\n"}, {"delimiter", ":"}}, 400);
}

TEST_F(Workbench, SavesTheTemplateFileTheCommandLineReads) {
  const std::string path = ::testing::TempDir() + "workbench-template.json";
  std::filesystem::remove(path);
  WorkbenchSetup setup;
  setup.templatePath = path;
  Start(std::move(setup));
  const Json formulas =
      Formulas({{"Customer", "Upper(CUSTOMER)"}, {"VAR.NETO", "QTY * PRICE"}, {"Net \"€\"", "VAR.NETO"}});
  EXPECT_EQ(PostJson("/api/template", {{"formulas", formulas}}, 405).contains("error"), true);  // PUT only
  const httplib::Result saved = client_->Put("/api/template", httplib::Headers{{"Origin", origin_}},
                                             Json{{"formulas", formulas}}.dump(), "application/json");
  ASSERT_TRUE(saved);
  ASSERT_EQ(saved->status, 200) << saved->body;
  std::istringstream none;
  TemplateFormulas read;
  std::string message;
  ASSERT_TRUE(LoadTemplateFile(path, none, read, message)) << message;
  EXPECT_EQ(read.fieldNames, (std::vector<std::string>{"Customer", "Net \"€\""}));
  EXPECT_EQ(read.formulaVariables.HashRef()->Find("VAR.NETO")->Text(), "QTY * PRICE");
  const tool_test::Outcome run = tool_test::RunCli(
      {"eval", "--template", path, "--vars",
       tool_test::WriteTempFile("workbench-vars.json", R"({"CUSTOMER": "acme", "QTY": 2, "PRICE": 1.50})")});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_NE(run.out.find("\"ACME\""), std::string::npos) << run.out;
  const httplib::Result reread = client_->Get("/api/template");
  ASSERT_TRUE(reread);
  EXPECT_EQ(Json::parse(reread->body)["formulas"], formulas);  // in the page's order
  const Json twice = Formulas({{"A", "1"}, {"A", "2"}});
  const httplib::Result refused =
      client_->Put("/api/template", httplib::Headers{}, Json{{"formulas", twice}}.dump(), "application/json");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 422);
}

TEST_F(Workbench, WritesAFreshFileNeverThroughALinkAndKeepsThePermissions) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(::testing::TempDir()) / "workbench-safe-save";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path path = folder / "template.json";
  const fs::path victim = folder / "victim.txt";
  std::ofstream(path) << R"({"Old": "1"})";
  std::ofstream(victim) << "untouched";
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink(victim, folder / "template.json.saving");
  WorkbenchSetup setup;
  setup.templatePath = path.string();
  WorkbenchApi api(std::move(setup));
  const ApiReply saved = api.Handle("PUT", "/api/template", R"({"formulas":[{"name":"New","formula":"2"}]})");
  ASSERT_EQ(saved.status, 200) << saved.body;
  std::stringstream victimText;
  victimText << std::ifstream(victim).rdbuf();
  EXPECT_EQ(victimText.str(), "untouched");
  EXPECT_FALSE(fs::is_symlink(path));
  EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "template.json.saving")));
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  std::vector<NamedFormula> read;
  std::string message;
  ASSERT_TRUE(LoadWorkbenchTemplate(path.string(), read, message)) << message;
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].name, "New");
}

TEST_F(Workbench, RefusesATemplateTheLoaderWouldNotTakeAndKeepsThePreviousOne) {
  const std::string path = tool_test::WriteTempFile("workbench-names.json", R"({"Kept": "1"})");
  WorkbenchSetup setup;
  setup.templatePath = path;
  WorkbenchApi api(std::move(setup));
  for (const char* lone : {"$date", "$timestamp"}) {
    SCOPED_TRACE(lone);
    for (const char* formula : {"QTY", "2026-06-29"}) {
      const ApiReply refused =
          api.Handle("PUT", "/api/template", Json{{"formulas", Formulas({{lone, formula}})}}.dump());
      EXPECT_EQ(refused.status, 422) << refused.body;
      EXPECT_NE(refused.body.find("would not load"), std::string::npos) << refused.body;
    }
  }
  std::vector<NamedFormula> read;
  std::string message;
  ASSERT_TRUE(LoadWorkbenchTemplate(path, read, message)) << message;
  EXPECT_EQ(read[0].name, "Kept");
  // Beside other formulas the name is a field like any other, and loads again as one.
  ASSERT_EQ(
      api.Handle("PUT", "/api/template", Json{{"formulas", Formulas({{"$date", "1"}, {"B", "2"}})}}.dump()).status,
      200);
  ASSERT_TRUE(LoadWorkbenchTemplate(path, read, message)) << message;
  EXPECT_EQ(read[0].name, "$date");
}

TEST_F(Workbench, ASaveNamingTheLoadedVersionRefusesToOverwriteAFileChangedSince) {
  const std::string path = tool_test::WriteTempFile("workbench-versions.json", R"({"A": "1"})");
  WorkbenchSetup setup;
  setup.templatePath = path;
  WorkbenchApi api(std::move(setup));
  const auto save = [&](const std::string& version, const char* formula) {
    Json body{{"formulas", Formulas({{"A", formula}})}};
    if (!version.empty()) body["version"] = version;
    return api.Handle("PUT", "/api/template", body.dump());
  };
  const Json loaded = Json::parse(api.Handle("GET", "/api/template", "").body);
  const std::string first = loaded["version"];
  EXPECT_GT(loaded["modified"].get<long long>(), 0);

  // The page's own save moves the version on, and the next save names the new one.
  const ApiReply saved = save(first, "2");
  ASSERT_EQ(saved.status, 200) << saved.body;
  const std::string second = Json::parse(saved.body)["version"];
  EXPECT_NE(second, first);

  // Edited elsewhere: the save is refused with what the file holds now, and the file keeps the other edit.
  { std::ofstream(path, std::ios::trunc) << R"({"A": "3", "B": "4"})"; }
  const ApiReply conflict = save(second, "5");
  ASSERT_EQ(conflict.status, 409) << conflict.body;
  const Json state = Json::parse(conflict.body);
  EXPECT_TRUE(state["conflict"].get<bool>());
  EXPECT_EQ(state["formulas"], Formulas({{"A", "3"}, {"B", "4"}}));
  std::vector<NamedFormula> read;
  std::string message;
  ASSERT_TRUE(LoadWorkbenchTemplate(path, read, message)) << message;
  EXPECT_EQ(read.size(), 2u);

  // Overwriting on purpose names the version the conflict reported; a save without a version is unconditional.
  EXPECT_EQ(save(state["version"], "6").status, 200);
  EXPECT_EQ(save("", "7").status, 200);
  ASSERT_TRUE(LoadWorkbenchTemplate(path, read, message)) << message;
  EXPECT_EQ(read[0].formula, "7");

  // A file deleted elsewhere is a change too.
  std::filesystem::remove(path);
  const ApiReply gone = save(second, "8");
  EXPECT_EQ(gone.status, 409);
  EXPECT_EQ(Json::parse(gone.body)["version"], "missing");
}

TEST_F(Workbench, ServesTheEmbeddedPageAndDrawsBarcodes) {
  Start();
  const httplib::Result page = client_->Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("<script src=\"/app.js\""), std::string::npos);
  EXPECT_NE(page->get_header_value("Content-Security-Policy").find("default-src 'none'"), std::string::npos);
  for (const char* asset : {"/app.js", "/app.css"}) {
    const httplib::Result result = client_->Get(asset);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200) << asset;
    EXPECT_EQ(result->body.find("http://"), std::string::npos) << asset << " loads nothing from elsewhere";
  }
  EXPECT_EQ(client_->Get("/missing")->status, 404);
  const Json qr = PostJson("/api/barcode", {{"content", "Hola"}, {"type", "QR"}});
  EXPECT_NE(qr["svg"].get<std::string>().find("<svg"), std::string::npos);
  const Json refused = PostJson("/api/barcode", {{"content", "12"}, {"type", "EAN13"}});
  EXPECT_FALSE(refused["error"].get<std::string>().empty());
  const Json functions = Json::parse(client_->Get("/api/functions")->body);
  bool left = false;
  for (const Json& f : functions) left = left || (f["name"] == "Left" && f["arguments"] == "text, count");
  EXPECT_TRUE(left);
}

TEST(ServeCommand, BadInputsAndAddressesEndWithUsageErrorsBeforeServing) {
  const std::string badRecords = tool_test::WriteTempFile("serve-bad.jsonl", "{\"A\": 1}\n{\"A\": \n");
  const std::string badTemplate = tool_test::WriteTempFile("serve-bad-template.json", R"({"Total": 3})");
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"serve", "--records", "/nonexistent/records.csv"}, "records file '/nonexistent/records.csv'"},
      {{"serve", "--records", badRecords}, "line 2, column"},
      {{"serve", "--vars", "/nonexistent/vars.json"}, "variables file"},
      {{"serve", "--template", badTemplate}, "must be a formula text"},
      {{"serve", "--port", "70000"}, "port"},
      {{"serve", "--host", "203.0.113.300", "--port", "0"}, "cannot listen"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    const tool_test::Outcome run = tool_test::RunCli(c.args);
    EXPECT_EQ(run.code, kExitUsage);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
}  // namespace corvane_tool

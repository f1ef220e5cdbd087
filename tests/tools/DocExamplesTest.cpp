// Every example of the template authors' reference (docs/*.md, fenced blocks tagged corvane-example) runs
// through `corvane eval --json`, and every mistake it shows (blocks tagged corvane-check) through
// `corvane explain --json`, so the reference cannot drift from the engine. Also checks that every library
// function and every report-context function has at least one example.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "ToolTestSupport.h"
#include "cli/ExitCodes.h"
#include "eval/EvalCommand.h"
#include "evaluador/TEvaluadorFormulas.h"
#include "funciones/TFuncFormulas.h"

namespace corvane_tool {
namespace {

using namespace tool_test;
using nlohmann::ordered_json;

struct Example {
  std::string formula;
  std::string expected;  // JSON
  std::size_t line = 0;
};

struct ExampleBlock {
  std::string file;
  std::size_t line = 0;
  std::string vars, options, state;  // JSON objects, "" when not declared
  std::vector<Example> examples;
};

constexpr std::string_view kArrow = "\u2192";

std::vector<ExampleBlock> ReadBlocks(const std::filesystem::path& file, std::string_view fence) {
  std::vector<ExampleBlock> blocks;
  std::ifstream in(file);
  bool inside = false;
  std::size_t number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (!inside) {
      if (line == fence) {
        inside = true;
        blocks.push_back({file.string(), number, "", "", "", {}});
      }
      continue;
    }
    if (line == "```") {
      inside = false;
      continue;
    }
    ExampleBlock& block = blocks.back();
    for (auto [prefix, target] : {std::pair<std::string_view, std::string*>{"# vars: ", &block.vars},
                                  {"# options: ", &block.options},
                                  {"# state: ", &block.state}}) {
      if (line.starts_with(prefix)) *target = line.substr(prefix.size());
    }
    const std::size_t arrow = line.find(kArrow);
    if (line.starts_with("#") || arrow == std::string::npos) continue;
    block.examples.push_back(
        {corvane::Trim(line.substr(0, arrow)), corvane::Trim(line.substr(arrow + kArrow.size())), number});
  }
  return blocks;
}

std::vector<ExampleBlock> AllBlocks(std::string_view fence = "```corvane-example") {
  std::vector<ExampleBlock> blocks;
  for (const auto& entry : std::filesystem::directory_iterator("docs")) {
    if (entry.path().extension() != ".md") continue;
    for (ExampleBlock& b : ReadBlocks(entry.path(), fence)) blocks.push_back(std::move(b));
  }
  return blocks;
}

// A hash is compared on the keys the example shows; everything else exactly.
bool Matches(const ordered_json& actual, const ordered_json& expected) {
  if (!expected.is_object()) return actual == expected;
  if (!actual.is_object()) return false;
  for (const auto& [key, value] : expected.items()) {
    if (!actual.contains(key) || actual[key] != value) return false;
  }
  return true;
}

TEST(DocExamples, EveryExamplePrintsWhatTheReferenceSays) {
  const std::vector<ExampleBlock> blocks = AllBlocks();
  ASSERT_FALSE(blocks.empty()) << "no corvane-example blocks under docs/";
  for (const ExampleBlock& block : blocks) {
    SCOPED_TRACE(block.file + ":" + std::to_string(block.line));
    EvalOptions options;
    options.json = true;
    if (!block.vars.empty()) options.varsFile = WriteTempFile("doc_vars.json", block.vars);
    if (!block.options.empty()) options.optionsFile = WriteTempFile("doc_options.json", block.options);
    if (!block.state.empty()) options.stateFile = WriteTempFile("doc_state.json", block.state);
    for (const Example& e : block.examples) options.formulas.push_back(e.formula);
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(RunEval(options, in, out, err), kExitOk) << err.str();
    const auto results = JsonLines(out.str());
    ASSERT_EQ(results.size(), block.examples.size());
    for (std::size_t i = 0; i < results.size(); ++i) {
      const Example& e = block.examples[i];
      ordered_json expected;
      ASSERT_NO_THROW(expected = ordered_json::parse(e.expected)) << block.file << ":" << e.line << ": " << e.expected;
      EXPECT_TRUE(Matches(results[i]["value"], expected))
          << block.file << ":" << e.line << ": " << e.formula << "\n  reference says: " << e.expected
          << "\n  engine prints:  " << results[i]["value"].dump();
    }
  }
}

// "single-equals 1:5": the diagnostics explain lists include that code at that line and column.
TEST(DocExamples, EveryMistakeShownIsOneTheToolsCatch) {
  const std::vector<ExampleBlock> blocks = AllBlocks("```corvane-check");
  ASSERT_FALSE(blocks.empty()) << "no corvane-check blocks under docs/";
  for (const ExampleBlock& block : blocks) {
    SCOPED_TRACE(block.file + ":" + std::to_string(block.line));
    const std::string vars = block.vars.empty() ? "{}" : block.vars;
    for (const Example& e : block.examples) {
      const Outcome run = RunCli({"explain", "--json", "--vars", "-", e.formula}, vars);
      ASSERT_EQ(run.code, kExitMistakes) << e.formula << "\n" << run.err;
      const ordered_json explained = ordered_json::parse(run.out);
      std::string found;
      for (const ordered_json& m : explained["mistakes"]) {
        found += m["code"].get<std::string>() + " " + std::to_string(m["line"].get<int>()) + ":" +
                 std::to_string(m["column"].get<int>()) + "; ";
      }
      EXPECT_NE(found.find(e.expected + ";"), std::string::npos)
          << block.file << ":" << e.line << ": " << e.formula << "\n  reference says: " << e.expected
          << "\n  explain lists:  " << found;
    }
  }
}

TEST(DocExamples, EveryFunctionHasAnExample) {
  std::set<std::string> called;
  for (const ExampleBlock& block : AllBlocks()) {
    for (const Example& e : block.examples) {
      // Every name written right before a "(" is a call; normalised as the engine does (Mid$ is SUBSTR).
      const std::string& f = e.formula;
      for (std::size_t open = f.find('('); open != std::string::npos; open = f.find('(', open + 1)) {
        std::size_t start = open;
        while (start > 0 && (std::isalnum(static_cast<unsigned char>(f[start - 1])) != 0 || f[start - 1] == '_' ||
                             f[start - 1] == '$')) {
          --start;
        }
        if (start < open)
          called.insert(corvane::TEvaluadorFormulas::NormalizarNombreFuncion(f.substr(start, open - start)));
      }
    }
  }
  const auto library = corvane::TFuncFormulas::New();
  ASSERT_EQ(library->hFunciones->size(), 42u);
  for (const auto& [name, display] : *library->hFunciones) EXPECT_TRUE(called.contains(name)) << name;
  for (const char* name : {"PAGE",       "PAGES",     "TOTALPAGES",   "LASTPAGE",      "PAGEBY",       "TOTALPAGESBY",
                           "LASTPAGEBY", "ASKSTRING", "PROJECTPATH",  "SUM",           "PREVIOUS",     "NEXT",
                           "RECNO",      "RECCOUNT",  "GROUPCHANGED", "ISFIRSTRECORD", "ISLASTRECORD", "GROUPSUM",
                           "GROUPCOUNT", "GROUPAVG",  "GROUPMIN",     "GROUPMAX",      "GROUPTOTAL"}) {
    EXPECT_TRUE(corvane::TEvaluadorFormulas::EsFuncionInternaMotor(name)) << name;
    EXPECT_TRUE(called.contains(name)) << name;
  }
  for (const char* name : {"IF", "IIF", "COND"}) EXPECT_TRUE(called.contains(name)) << name;
}

}  // namespace
}  // namespace corvane_tool

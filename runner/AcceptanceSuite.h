// The acceptance suite: one fixed sequence of 116 checks run against one engine.
//
// The sequence is the behavioural contract of the whole engine. Its order matters: checks share the engine
// and some rely on what earlier steps left behind (the last error, the resolved formula-variable cache, the
// options and the execution state in force). Failed checks print their lines through the check procedures
// and the run goes on.
//
//   Value base = SuiteBaseHash();
//   auto engine = TEvaluadorFormulas::New();
//   engine->Create();
//   int failures = RunAcceptanceSuite(*engine, base);
#pragma once

#include <string>

#include "evaluador/TEvaluadorFormulas.h"
#include "value/Value.h"

namespace corvane {

// The suite's main variable hash, 19 entries in their fixed order.
[[nodiscard]] Value SuiteBaseHash();

// The project directory of the suite's options: tools, corvane, tests and cache, each followed by the
// platform's path separator.
[[nodiscard]] std::string SuiteProjectDirectory();

// The test data file that the suite loads through a formula, relative to the working directory.
[[nodiscard]] std::string SuiteDataFilePath();

// The whole content of a regular file as bytes; "" when the path names no regular file or cannot be read.
[[nodiscard]] std::string ReadWholeFile(const std::string& path);

// Runs the 116 checks in order on the engine and answers the number that failed. The base hash is the one
// the suite edits in place between checks (a formula variable is replaced before check 79).
int RunAcceptanceSuite(TEvaluadorFormulas& engine, const Value& baseHash);

}  // namespace corvane

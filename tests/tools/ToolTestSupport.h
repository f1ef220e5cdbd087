// Running the corvane command line in-process, with captured streams, for the tool's tests.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/CommandLine.h"

namespace corvane_tool::tool_test {

struct Outcome {
  int code = -1;
  std::string out;
  std::string err;
};

// `corvane ARGS...` with the given standard input.
inline Outcome RunCli(std::vector<std::string> args, const std::string& standardInput = "") {
  args.insert(args.begin(), "corvane");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::istringstream in(standardInput);
  std::ostringstream out;
  std::ostringstream err;
  Outcome run;
  run.code = RunCommandLine(static_cast<int>(argv.size()), argv.data(), in, out, err);
  run.out = out.str();
  run.err = err.str();
  return run;
}

inline std::string WriteTempFile(const std::string& name, const std::string& content) {
  const std::string path = ::testing::TempDir() + name;
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

inline std::string ReadFileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

inline std::vector<nlohmann::ordered_json> JsonLines(const std::string& out) {
  std::vector<nlohmann::ordered_json> lines;
  std::istringstream stream(out);
  for (std::string line; std::getline(stream, line);) lines.push_back(nlohmann::ordered_json::parse(line));
  return lines;
}

}  // namespace corvane_tool::tool_test

// Request sequences to the workbench's JSON API, as a page (or anything else on the loopback) sends them:
// whatever the requests hold, every answer has a status the API documents and a bounded body, JSON bodies
// parse, a refused request changes nothing the session shows, and the session answers after each request.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzInput.h"
#include "formats/JsonInput.h"
#include "workbench/WorkbenchApi.h"

namespace {

void Require(bool holds) {
  if (!holds) __builtin_trap();
}

// The template file saves write to: a file in a folder of its own, made once per process.
const std::string& TemplatePath() {
  static const std::string path = [] {
    char folder[] = "/tmp/corvane-fuzz-workbench-XXXXXX";
    Require(mkdtemp(folder) != nullptr);
    return std::string(folder) + "/template.json";
  }();
  return path;
}

bool Documented(int status) {
  for (int known : {200, 400, 404, 405, 409, 413, 415, 422}) {
    if (status == known) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvane_tool;
  static const std::vector<std::string_view> paths = WorkbenchApi::Paths();
  static constexpr std::string_view kMethods[] = {"GET", "POST", "PUT", "DELETE"};

  WorkbenchSetup setup;
  setup.templatePath = TemplatePath();
  setup.workBudget = std::chrono::milliseconds(50);
  WorkbenchApi api(std::move(setup));
  // Each field is one request: its first byte picks the path and the method, the rest is the body.
  for (const std::string& request : corvane::fuzz::Fields(data, size, 8)) {
    const unsigned pick = request.empty() ? 0 : static_cast<unsigned char>(request[0]);
    const std::string_view path = paths[pick % paths.size()];
    const std::string_view method = kMethods[(pick / 16) % 4];
    const std::string_view body = request.empty() ? std::string_view() : std::string_view(request).substr(1);
    const std::string sessionBefore = api.Handle("GET", "/api/session", "").body;
    const ApiReply reply = api.Handle(method, path, body);
    Require(Documented(reply.status));
    Require(reply.body.size() <= kMaxReplyBytes + (1u << 20));
    if (reply.contentType == "application/json") Require(ParseJsonValue(reply.body).ok);
    if (reply.status == 405) Require(!reply.allow.empty());
    const ApiReply session = api.Handle("GET", "/api/session", "");
    Require(session.status == 200);
    if (reply.status != 200) Require(session.body == sessionBefore);
  }
  return 0;
}

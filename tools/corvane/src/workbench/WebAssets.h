// The workbench page's files (tools/corvane/web), embedded in the binary at build time so that `corvane serve`
// works offline and without any file beside it.
#pragma once

#include <string_view>

namespace corvane_tool {

struct WebAsset {
  std::string_view path;         // "/index.html", "/app.js", ...
  std::string_view contentType;  // "text/html; charset=utf-8", ...
  std::string_view body;
};

// The asset served at `path` ("/" is the page), or nullptr.
[[nodiscard]] const WebAsset* FindWebAsset(std::string_view path);

}  // namespace corvane_tool

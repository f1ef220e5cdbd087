// The two routes by which JsonInput reads a document, each on its own: the checks hold them to one result.
//
// A document is read by rapidjson's reader when that fast route accepts it, and otherwise by nlohmann's, which
// also reports every fault with its place. The fast route must build, for every document it accepts, exactly
// the value that nlohmann's route builds.
#pragma once

#include <optional>
#include <string_view>

#include "formats/JsonInput.h"

namespace corvane_tool::json_routes {

// nlohmann's route alone, with any value at top level.
[[nodiscard]] JsonParseResult ReadGeneral(std::string_view text);

// The fast route alone: the value, or nothing when the route declines the document.
[[nodiscard]] std::optional<corvane::Value> ReadFast(std::string_view text);

// Whether two values read from JSON are the same in every respect: kinds, key order, texts, the bits of each
// number (the sign of a zero too) and its decimal count.
[[nodiscard]] bool Identical(const corvane::Value& a, const corvane::Value& b);

}  // namespace corvane_tool::json_routes

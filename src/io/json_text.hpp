// Reading JSON files and the answers of online services: one parse that
// refuses ambiguous objects, and the words that error messages use for JSON values.
#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

#include "base/error.hpp"

namespace citeforge {

using Json = nlohmann::json;

// The JSON value of `text`. Fails with the JSON reader's message (without its
// internal identifier) on malformed JSON, and with "duplicate key `{key}` in a
// JSON object" for an object that names a member twice, which would otherwise
// be read with an arbitrary one of the two values.
[[nodiscard]] Result<Json> parse_json(std::string_view text);

// "null", "a boolean", "an integer", "a floating-point number", "a string",
// "an array" or "an object".
[[nodiscard]] std::string_view json_kind(const Json& value);

}  // namespace citeforge

// Reading JSON files and the answers of online services: one parse that
// refuses ambiguous objects, and the words that error messages use for JSON values.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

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

// Typed reading of a parsed JSON value into records: each step returns false
// after recording the first error, so that a reader can chain its steps with
// `&&` and give back one error at the end. `where` is put after the path in
// messages (" in entry 3"); paths name members as "author[2].family".
class JsonReader {
 public:
  explicit JsonReader(std::string where = {}) : where_(std::move(where)) {}

  [[nodiscard]] bool failed() const { return error_.has_value(); }
  [[nodiscard]] Error take_error() { return std::move(*error_); }

  bool fail_with(std::string message) {
    if (!error_) error_ = make_error(std::move(message));
    return false;
  }
  bool type_error(std::string_view path, std::string_view expected, const Json& found) {
    return fail_with(type_message(path, expected, json_kind(found)));
  }

  // The member `key` of `object`, or nullptr when it is absent or null.
  static const Json* member(const Json& object, std::string_view key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
  }

  bool string_value(const Json& value, std::string_view path, std::string& out) {
    if (!value.is_string()) return type_error(path, "a string", value);
    out = value.get_ref<const std::string&>();
    return true;
  }
  // An absent or null member leaves `out` as it is.
  bool string_member(const Json& object, std::string_view key, std::string_view prefix,
                     std::optional<std::string>& out) {
    const Json* value = member(object, key);
    if (value == nullptr) return true;
    out.emplace();
    return string_value(*value, join(prefix, key), *out);
  }
  bool object_value(const Json& value, std::string_view path) {
    return value.is_object() || type_error(path, "an object", value);
  }

  static std::string join(std::string_view prefix, std::string_view key) {
    std::string path(prefix);
    path += key;
    return path;
  }
  static std::string indexed(std::string_view path, std::size_t index) {
    return std::string(path) + "[" + std::to_string(index) + "]";
  }

 protected:
  // "invalid type for `{path}`{where}: expected {expected}, found {found}"
  [[nodiscard]] std::string type_message(std::string_view path, std::string_view expected,
                                         std::string_view found) const {
    std::string message = "invalid type for `";
    message += path;
    message += '`';
    message += where_;
    message += ": expected ";
    message += expected;
    message += ", found ";
    message += found;
    return message;
  }
  [[nodiscard]] const std::string& where() const { return where_; }

 private:
  std::string where_;
  std::optional<Error> error_;
};

}  // namespace citeforge

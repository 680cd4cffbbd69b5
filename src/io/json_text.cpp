/*
 * Parses JSON with the library's callback parser while keeping one set of seen keys for each
 * object still open, so a key repeated inside the same object stops the parse by throwing a
 * private exception type. That exception and the library's own exceptions both become failed
 * Results carrying a readable message. `json_kind` gives the article-prefixed phrase for each
 * value type, for use in type error messages.
 */
#include "io/json_text.hpp"

#include <string>
#include <unordered_set>
#include <vector>

namespace citeforge {
namespace {

// Thrown out of the parser callback; caught in `parse_json`.
struct DuplicateKey {
  std::string key;
};

// The library's messages start with an identifier such as
// "[json.exception.parse_error.101] "; users only need the rest.
std::string library_message(const char* what) {
  std::string_view message(what);
  if (message.starts_with('[')) {
    const std::size_t close = message.find("] ");
    if (close != std::string_view::npos) message.remove_prefix(close + 2);
  }
  return std::string(message);
}

}  // namespace

std::string_view json_kind(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "an integer";
    case Json::value_t::number_float:
      return "a floating-point number";
    case Json::value_t::string:
      return "a string";
    case Json::value_t::array:
      return "an array";
    case Json::value_t::object:
      return "an object";
    default:
      return "an unsupported value";
  }
}

Result<Json> parse_json(std::string_view text) {
  // A stack of key sets, one for each nesting level: object_start pushes one and object_end pops
  // it, so a key event checks only the innermost open object, and the same key in sibling or
  // nested objects is not a duplicate.
  std::vector<std::unordered_set<std::string>> open_objects;
  const auto callback = [&open_objects](int /*depth*/, Json::parse_event_t event, Json& parsed) {
    if (event == Json::parse_event_t::object_start) {
      open_objects.emplace_back();
    } else if (event == Json::parse_event_t::object_end) {
      open_objects.pop_back();
    } else if (event == Json::parse_event_t::key &&
               !open_objects.back().insert(parsed.get_ref<const std::string&>()).second) {
      // Thrown rather than returned, because a false return from the callback only makes the
      // parser drop the value; the key is copied out before the parse unwinds.
      throw DuplicateKey{parsed.get<std::string>()};
    }
    return true;
  };
  try {
    return Json::parse(text, callback);
  } catch (const DuplicateKey& duplicate) {
    return fail("duplicate key `" + duplicate.key + "` in a JSON object");
  } catch (const Json::exception& e) {
    return fail(library_message(e.what()));
  }
}

}  // namespace citeforge

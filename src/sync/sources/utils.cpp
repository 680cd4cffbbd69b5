/*
 * Reads entry fields as plain text and JSON answers as typed values, and builds request URLs. The
 * entry readers go through `ResolvedEntry::field` and give nothing or an empty list when the field
 * is absent. The JSON accessors share `json_member`, so a null member counts as absent. Every
 * shape error ends in `bad_answer`, whose `AnswerError` a caller such as `read_json_answer`
 * catches.
 */
#include "sync/sources/utils.hpp"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "base/utils.hpp"
#include "model/generic_entry.hpp"
#include "text/tex.hpp"

namespace citeforge::sync {

std::string plain_text(std::string_view value) {
  std::string converted = tex_to_unicode(value);
  // Runs after the TeX conversion, so braces that delimit command arguments are still there for
  // it; every brace left afterwards is removed.
  std::erase_if(converted, [](char c) { return c == '{' || c == '}'; });
  return converted;
}

std::optional<std::string> entry_field_text(const ResolvedEntry& entry, std::string_view name) {
  const std::optional<std::string_view> value = entry.field(name);
  if (!value) return std::nullopt;
  return plain_text(*value);
}

std::optional<std::string> entry_doi(const ResolvedEntry& entry) {
  const std::optional<std::string_view> value = entry.field("doi");
  if (!value) return std::nullopt;
  return std::string(*value);
}

std::vector<std::string> author_family_names(const ResolvedEntry& entry) {
  std::vector<std::string> families;
  const std::optional<std::string_view> authors = entry.field("author");
  if (!authors) return families;
  for (PersonName& name : parse_name_list(*authors, Dialect::BibLaTeX)) {
    families.push_back(std::move(name.family));
  }
  return families;
}

void bad_answer(std::string message) { throw AnswerError{std::move(message)}; }

namespace {

[[noreturn]] void wrong_type(std::string_view what, std::string_view expected, const Json& found) {
  bad_answer("invalid type for `" + std::string(what) + "`: expected " + std::string(expected) +
             ", found " + std::string(json_kind(found)));
}

}  // namespace

const Json* json_member(const Json& object, std::string_view key) {
  const auto it = object.find(key);
  // A null member is treated like a missing one, so every accessor built on this one reports or
  // defaults the same way for both.
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

const Json& json_required(const Json& object, std::string_view key) {
  const Json* value = json_member(object, key);
  if (value == nullptr) bad_answer("missing field `" + std::string(key) + "`");
  return *value;
}

const Json& json_object(const Json& value, std::string_view what) {
  if (!value.is_object()) wrong_type(what, "an object", value);
  return value;
}

std::string json_string(const Json& value, std::string_view what) {
  if (!value.is_string()) wrong_type(what, "a string", value);
  return value.get<std::string>();
}

std::optional<std::string> json_optional_string(const Json& object, std::string_view key) {
  const Json* value = json_member(object, key);
  if (value == nullptr) return std::nullopt;
  // The key doubles as the name shown in the type error message.
  return json_string(*value, key);
}

std::vector<std::string> json_string_list(const Json& object, std::string_view key) {
  std::vector<std::string> out;
  const Json* value = json_member(object, key);
  if (value == nullptr) return out;
  if (!value->is_array()) wrong_type(key, "a list of strings", *value);
  // Each element must be a string; the first that is not throws, so a mixed list yields no partial
  // result.
  for (const Json& element : *value) out.push_back(json_string(element, key));
  return out;
}

double json_number(const Json& value, std::string_view what) {
  if (value.is_number()) return value.get<double>();
  if (value.is_string()) {
    // Surrounding ASCII white space is trimmed first, so " 7 " reads as 7. The whole trimmed text
    // must then be consumed, so "7a" or "" is rejected, as are values for which strtod sets errno
    // (out of range) and infinities or NaN.
    const std::string text(trim_ascii(value.get_ref<const std::string&>()));
    char* end = nullptr;
    errno = 0;
    const double number = std::strtod(text.c_str(), &end);
    if (!text.empty() && end == text.c_str() + text.size() && errno == 0 && std::isfinite(number)) {
      return number;
    }
  }
  // Reached for any other JSON kind or unreadable text; `wrong_type` never returns, so no value is
  // needed here.
  wrong_type(what, "a number", value);
}

std::string request_url(const net::Services& services, const SourceRequest& request) {
  // Crossref is the starting base, so an enumerator the switch does not list falls back to it.
  const std::string* base = &services.crossref;
  switch (request.service) {
    case SearchService::Crossref:
      break;
    case SearchService::Dblp:
      base = &services.dblp;
      break;
    case SearchService::OpenAlex:
      base = &services.openalex;
      break;
    case SearchService::Pubmed:
      base = &services.pubmed;
      break;
  }
  return *base + request.path;
}

}  // namespace citeforge::sync

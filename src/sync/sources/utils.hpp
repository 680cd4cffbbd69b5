// Helpers shared by the search sources: the request a source asks the HTTP
// client to make, a record with its relevance score, reading the entry's
// fields as plain text, and typed reading of JSON answers.
//
// The sources are pure functions over texts: a source builds its request
// here, the sync engine fetches it (through the response cache) and hands the
// answer's body back to the source's reader.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.hpp"
#include "io/bib_parser.hpp"
#include "net/services.hpp"
#include "io/json_text.hpp"
#include "sync/record.hpp"

namespace citeforge::sync {

enum class SearchService : std::uint8_t { Crossref, Dblp, OpenAlex, Pubmed };

// One GET request: the service, the path below its base URL (no "/" in
// front), and the query pairs in the order in which they are sent
// (form-encoded by the HTTP client).
struct SourceRequest {
  SearchService service;
  std::string path;
  std::vector<std::pair<std::string, std::string>> query;
  friend bool operator==(const SourceRequest&, const SourceRequest&) = default;
};

// The URL of `request` (without query string) at the service's base in
// `services`: "https://api.crossref.org/works" for Crossref's "works".
[[nodiscard]] std::string request_url(const net::Services& services, const SourceRequest& request);

// A record found by a search, with the service's relevance score.
struct ScoredRecord {
  MetadataRecord record;
  double score = 0.0;
};

// A field value as a reader sees it: TeX commands converted to Unicode and
// grouping braces dropped ("{B}ayesian" reads "Bayesian").
[[nodiscard]] std::string plain_text(std::string_view value);
// The `plain_text` of the entry's first field named `name` (ASCII case
// ignored); nothing when the field is absent.
[[nodiscard]] std::optional<std::string> entry_field_text(const ResolvedEntry& entry,
                                                          std::string_view name);
// The `doi` field exactly as written (abbreviations expanded), or nothing.
[[nodiscard]] std::optional<std::string> entry_doi(const ResolvedEntry& entry);
// The family name of each author in the `author` field, in order. The list is
// split as BibTeX does, and a name may also be in BibLaTeX's extended format
// ("family=Hua, given=Linfu"), whatever the file's dialect: no ordinary name
// reads as "key=value" parts.
[[nodiscard]] std::vector<std::string> author_family_names(const ResolvedEntry& entry);
// ---------------------------------------------------------------------------
// JSON answers. A reader works on the parsed value with the accessors below,
// which throw `AnswerError` when the answer does not have the expected shape;
// `read_json_answer` parses the body, runs the reader and turns the throw
// into an `Error`, so nothing escapes a source. A member whose value is JSON
// `null` counts as absent everywhere.

struct AnswerError {
  std::string message;
};
[[noreturn]] void bad_answer(std::string message);

// The member `key` of `object` (which must be an object), or nullptr when
// absent or null.
[[nodiscard]] const Json* json_member(const Json& object, std::string_view key);
// The member `key`; "missing field `{key}`" when absent or null.
[[nodiscard]] const Json& json_required(const Json& object, std::string_view key);
// `value` itself; "invalid type for `{what}`: expected an object, found ..."
// when it is not an object.
const Json& json_object(const Json& value, std::string_view what);
[[nodiscard]] std::string json_string(const Json& value, std::string_view what);
[[nodiscard]] std::optional<std::string> json_optional_string(const Json& object,
                                                              std::string_view key);
// A list of strings; absent or null gives an empty list.
[[nodiscard]] std::vector<std::string> json_string_list(const Json& object, std::string_view key);
// A number written as a JSON number or as a decimal text ("7", "7.5").
[[nodiscard]] double json_number(const Json& value, std::string_view what);

template <class Read>
[[nodiscard]] auto read_json_answer(std::string_view body, Read&& read)
    -> Result<decltype(read(std::declval<const Json&>()))> {
  auto json = parse_json(body);
  if (!json) return std::unexpected(std::move(json.error()));
  try {
    return read(std::as_const(*json));
  } catch (const AnswerError& error) {
    return fail(error.message);
  }
}

}  // namespace citeforge::sync

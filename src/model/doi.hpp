// DOI syntax: which texts are DOIs, shortDOIs or resolver URLs, and the one
// canonical form every DOI is reduced to before it is compared, looked up or
// written. Pure text processing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "text/regex.hpp"

namespace citeforge {

// Host of the public DOI proxy; resolver URLs are "https://" + host + "/" + DOI.
inline constexpr std::string_view kDoiResolverHost = "doi.org";

// A resolver URL (http or https, optional "dx."), case-insensitive, anchored;
// group 1 is scheme and host, group 2 the DOI part after the slash.
[[nodiscard]] const RE2& doi_url_regex();
// A full DOI, optionally "doi:"-prefixed.
[[nodiscard]] const RE2& doi_regex();
// A shortDOI: optional "doi:", optional "10/", 3 to 10 digits or consonants;
// group 1 is "10/" when present, group 2 the code.
[[nodiscard]] const RE2& short_doi_regex();
// The longest text `short_doi_regex` matches: "doi:10/" and ten characters.
inline constexpr std::size_t kLongestShortDoi = 17;

// Whether `text` could match `doi_url_regex`: its host and "/" must follow
// one of the four schemes and prefixes. A cheap test to ask before the regex.
[[nodiscard]] bool may_be_doi_url(std::string_view text);

// The canonical form: trimmed, resolver URL and "doi:" prefix removed, lower-cased.
[[nodiscard]] std::string normalize_doi(std::string_view text);

// The resolver URL of `doi_text` (appended verbatim).
[[nodiscard]] std::string doi_resolver_url(std::string_view doi_text);

}  // namespace citeforge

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

// The resolver URL of `doi_text`: the resolver base, "/", and the text
// appended verbatim. Both the DOI lookup's requests and the URL it records go
// through here.
[[nodiscard]] std::string doi_resolver_url(std::string_view doi_text);

// The resolver base, "https://" and `kDoiResolverHost`, unless replaced by
// `set_doi_resolver_base`: tests point it at a local stand-in service
// ("http://127.0.0.1:8080", no "/" at the end). Recognising resolver URLs
// (`doi_url_regex`, `normalize_doi`) always uses the public host. Safe to read
// from several threads; set it before lookups start.
[[nodiscard]] std::string doi_resolver_base();
void set_doi_resolver_base(std::string base);

}  // namespace citeforge

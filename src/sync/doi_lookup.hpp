// The online side of DOIs: turning a shortDOI into the full DOI it stands
// for, and fetching a DOI's metadata from the DOI resolver by content
// negotiation (CSL-JSON) as a `MetadataRecord`.
#pragma once

#include <string>
#include <string_view>

#include "base/error.hpp"
#include "config/config.hpp"
#include "net/cached_get.hpp"
#include "net/services.hpp"
#include "sync/record.hpp"

namespace citeforge::sync {

// The media type asked of the resolver.
inline constexpr std::string_view kCslJsonMediaType = "application/vnd.citationstyles.csl+json";

// The full DOI the resolver redirects the (normalised) shortDOI `short_doi`
// to, asked of the resolver of `services` with a client of its own: no
// redirects followed, a 30-second limit, no cache, no User-Agent and no
// Accept header. Errors: the transport error; "Expected redirection for
// {short_doi}, but got {status}"; "Redirection response missing Location
// header"; a header-conversion error for a Location that is not visible
// ASCII; "Could not extract full DOI from redirect URL".
[[nodiscard]] Result<std::string> resolve_short_doi(const net::Services& services,
                                                    std::string_view short_doi);

// The record of the DOI in `doi_text` (any text; it is normalised, and a
// shortDOI is resolved first). The metadata comes through `cached_get` with
// the TTL and timeout of `config`; an answer that cannot be turned into a
// record is dropped from the cache, so the next lookup asks again. Errors:
// "{doi} is not a valid DOI", the shortDOI errors, the errors of `cached_get`
// and of reading the metadata, unchanged. On success the record's `doi` is
// the full DOI.
[[nodiscard]] Result<MetadataRecord> fetch_doi_metadata(const net::OnlineClient& client,
                                                        std::string_view doi_text,
                                                        const SyncConfig& config);

}  // namespace citeforge::sync

/*
 * Resolves shortDOIs and fetches DOI metadata. resolve_short_doi asks the resolver with a client
 * of its own that follows no redirects, so the 3xx answer and its Location header reach this code,
 * and takes the full DOI out of that URL. fetch_doi_metadata normalises its input, uses a full DOI
 * as it stands or resolves a shortDOI first, then asks for CSL-JSON of the full DOI through the
 * cache and turns the body into a record.
 */
#include "sync/doi_lookup.hpp"

#include <fmt/format.h>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

#include "model/doi.hpp"
#include "net/http.hpp"
#include "sync/doi_metadata.hpp"

namespace citeforge::sync {
namespace {

// A fixed limit for the shortDOI request; unlike the metadata request, it does not take the
// configured timeout.
constexpr std::chrono::seconds kShortDoiTimeout{30};

// What an HTTP header value may hold to be read as text: tab and visible
// ASCII (spaces included).
bool is_visible_ascii(std::string_view value) {
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte != '\t' && (byte < 0x20 || byte > 0x7E)) return false;
  }
  return true;
}

}  // namespace

Result<std::string> resolve_short_doi(const net::Services& services, std::string_view short_doi) {
  Result<std::shared_ptr<net::HttpClient>> client =
      net::HttpClient::create(net::HttpClientOptions{.max_redirects = 0});
  if (!client) return std::unexpected(std::move(client.error()));
  net::HttpRequest request;
  request.url = services.doi_resolver + std::string(short_doi);
  request.timeout = kShortDoiTimeout;
  request.headers.push_back({"Accept", ""});  // an empty value keeps the default one out
  Result<net::HttpResponse> response = (*client)->get(request);
  if (!response) return std::unexpected(std::move(response.error()));
  // Any status from 300 through 399 counts as the redirect; a 200 from the resolver fails as "but
  // got 200 OK".
  if (response->status < 300 || response->status > 399) {
    return fail(fmt::format("Expected redirection for {}, but got {}", short_doi,
                            net::status_line(response->status)));
  }
  const std::optional<std::string_view> location = response->header("Location");
  if (!location) return fail("Redirection response missing Location header");
  if (!is_visible_ascii(*location)) return fail("failed to convert header to a str");
  std::string full;
  // The whole Location must match; the first capturing group is skipped through the nullptr
  // argument and the second becomes the full DOI.
  if (!RE2::FullMatch(re2::StringPiece(location->data(), location->size()), doi_url_regex(),
                      nullptr, &full)) {
    return fail("Could not extract full DOI from redirect URL");
  }
  return full;
}

Result<MetadataRecord> fetch_doi_metadata(const net::OnlineClient& client,
                                          std::string_view doi_text, const SyncConfig& config) {
  const std::string doi = normalize_doi(doi_text);
  std::string full;
  // The full-DOI pattern is tried first, so only text that fails it is treated as a shortDOI.
  if (RE2::FullMatch(doi, doi_regex())) {
    full = doi;
  } else if (RE2::FullMatch(doi, short_doi_regex())) {
    Result<std::string> resolved = resolve_short_doi(client.services, doi);
    if (!resolved) return std::unexpected(std::move(resolved.error()));
    full = std::move(*resolved);
  } else {
    return fail(fmt::format("{} is not a valid DOI", doi));
  }

  net::CachedRequest request;
  request.url = client.services.doi_resolver + full;
  request.accept = std::string(kCslJsonMediaType);
  request.cache_ttl_s = config.cache_ttl_s;
  request.timeout_s = config.timeout_s;
  Result<std::string> body = net::cached_get(client, request);
  if (!body) return std::unexpected(std::move(body.error()));

  Result<MetadataRecord> record = doi_record_from_csl_json(*body, full);
  // An answer that yields no record (a proxy's error page, a cut-off body)
  // would otherwise fail every lookup of this DOI until it expires.
  if (!record) net::cache_forget(client, request);
  return record;
}

}  // namespace citeforge::sync

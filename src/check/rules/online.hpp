// The network rules of `check --online`: whether an entry's URL answers
// (BIB20), whether its DOI resolves (BIB30), whether the URL only repeats
// where the DOI leads (BIB21), and whether the work is retracted (BIB28).
//
// A network problem never ends the run: for the two reachability rules it is
// the finding, for the other two it means there is nothing to report. URL and
// DOI probes are never cached from one run to the next (a run that checks
// entries again asks each URL once: see `ProbeAnswers`); the retraction
// answers are, for a day.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/error.hpp"
#include "check/diagnostic.hpp"
#include "io/bib_parser.hpp"
#include "net/cached_get.hpp"

namespace citeforge::check {

// Entries whose network checks run at the same time.
inline constexpr std::size_t kOnlineEntriesInFlight = 8;
// The limit of every request the network rules make, from the first byte
// sent to the last one read.
inline constexpr std::chrono::milliseconds kOnlineRequestTimeout = std::chrono::seconds(15);
// How long a retraction answer is reused.
inline constexpr std::uint64_t kRetractionCacheTtlS = 86400;

// The answers of the probes of one run, by URL, for a run that checks
// entries again: `check --fix` checks each entry it changed once more, and
// its URL and DOI, most often unchanged, would be asked about again. Safe to
// use from several threads; two threads asking at once may both send.
class ProbeAnswers {
 public:
  [[nodiscard]] Result<long> status(const std::string& url,
                                    const std::function<Result<long>()>& ask);
  [[nodiscard]] Result<std::string> final_url(const std::string& url,
                                              const std::function<Result<std::string>()>& ask);

 private:
  template <class T>
  [[nodiscard]] Result<T> remembered(std::unordered_map<std::string, Result<T>>& known,
                                     const std::string& url,
                                     const std::function<Result<T>()>& ask);

  std::mutex mutex_;
  std::unordered_map<std::string, Result<long>> statuses_;
  std::unordered_map<std::string, Result<std::string>> final_urls_;
};

// What the network rules work with: the run's client (its HTTP client, cache
// and service addresses), the limit of each request, and the answers already
// given in this run when they are to be kept.
struct OnlineAccess {
  const net::OnlineClient& client;
  std::chrono::milliseconds timeout = kOnlineRequestTimeout;
  ProbeAnswers* answers = nullptr;
};

// The status of `url`: a HEAD request, repeated as a GET when the server does
// not take HEAD (405, 501); redirects are followed. Errors are transport
// failures.
[[nodiscard]] Result<long> probe_url(const OnlineAccess& online, const std::string& url);
// Where a GET of `url` ends after redirects, whatever the final status.
[[nodiscard]] Result<std::string> final_url(const OnlineAccess& online, const std::string& url);
// Whether two URLs name the same resource but for the fragment and one
// trailing "/": compared in normalised form when both are absolute URLs
// (scheme and host lower-cased, default port and dot segments dropped), else
// as texts without their trailing slashes.
[[nodiscard]] bool same_url(std::string_view a, std::string_view b);
// The resolver URL of a DOI field's text: the resolver's base and the
// normalised DOI, with the characters that would end or break a URL path
// percent-encoded.
[[nodiscard]] std::string resolver_url(const net::Services& services, std::string_view doi_text);

// The rules, each on one entry.
void url_reachability(CheckContext& ctx, const RawEntry& entry, const OnlineAccess& online);
void doi_reachability(CheckContext& ctx, const RawEntry& entry, const OnlineAccess& online);
void doi_redirect(CheckContext& ctx, const RawEntry& entry, const OnlineAccess& online);
void retraction(CheckContext& ctx, const RawEntry& entry, const OnlineAccess& online);

// Whether `config` leaves any network rule to run.
[[nodiscard]] bool online_rule_active(const LintConfig& config);

// Runs the network rules `config` does not ignore over `entries`, up to
// `kOnlineEntriesInFlight` entries at once, each entry's checks one after
// another (BIB20, BIB30, BIB21, BIB28). Returns the findings of each entry,
// by the entry's index.
[[nodiscard]] std::vector<DiagnosticList> run_online_checks(std::string_view source,
                                                            Dialect dialect,
                                                            const LintConfig& config,
                                                            std::span<const RawEntry> entries,
                                                            const OnlineAccess& online);

}  // namespace citeforge::check

// BIB20 url_reachability, BIB30 doi_reachability, BIB21 doi_redirect, and
// the run of all network rules over a file's entries.
#include "check/rules/online.hpp"

#include <fmt/format.h>
#include <re2/re2.h>

#include <array>
#include <optional>
#include <utility>

#include "base/parallel.hpp"
#include "base/utils.hpp"
#include "check/rules/utils.hpp"
#include "config/lint_rule.hpp"
#include "model/doi.hpp"
#include "net/http.hpp"

namespace citeforge::check {
namespace {

// Gets the HTTP client through `online.client.http` on each call; when getting it fails, that
// error comes back as the result of the request, so every probe then reads as "could not be
// reached".
Result<net::HttpResponse> send(const OnlineAccess& online, const net::HttpRequest& request) {
  Result<net::HttpClient*> http = online.client.http->get();
  if (!http) return std::unexpected(http.error());
  return (*http)->send(request);
}

// Every probe uses this request: headers only, with a User-Agent and the timeout from `online`.
// `ask_status` may later change its method from HEAD to GET.
net::HttpRequest probe_request(const OnlineAccess& online, const std::string& url,
                               net::HttpMethod method) {
  net::HttpRequest request;
  request.url = url;
  request.method = method;
  // Only the status and the place matter, never the body.
  request.headers_only = true;
  // Some servers turn away requests that do not say who asks.
  request.headers.push_back({"User-Agent", std::string(net::user_agent())});
  request.timeout = online.timeout;
  return request;
}

// Only 200–299 counts as success, so a 3xx status that reaches this check is reported like a 404.
bool is_success(long status) { return status >= 200 && status <= 299; }

// Reports a failed probe of the value `field` with the rule's wording
// ("URL", "DOI"); nothing for a successful status.
void report_probe(CheckContext& ctx, LintRule rule, const FieldText& field, std::string_view what,
                  const Result<long>& outcome) {
  // A failed `outcome` is reported with the error's message, and an unsuccessful status with its
  // status line. Both use the same help text built from `what`.
  if (outcome && is_success(*outcome)) return;
  const std::string message =
      outcome ? fmt::format("{} returned `{}`, not a successful response", what,
                            net::status_line(*outcome))
              : fmt::format("{} could not be reached: {}", what, outcome.error().message);
  ctx.report(rule, field.content, message, fmt::format("Check the {} manually", what));
}

// Bytes written as %XX in a URL's path: controls, space, non-ASCII, and
// those that would end the path or that URLs never hold as they are.
constexpr auto kPathEscapes = [] {
  // Bytes 0x00–0x20 (space included) and 0x7F–0xFF are escaped, plus the listed characters. A
  // UTF-8 letter is therefore escaped byte by byte. "%" is not listed, so an existing "%41" is
  // kept and never doubled.
  std::array<bool, 256> table{};
  for (std::size_t b = 0; b <= 0x20; ++b) table[b] = true;
  for (std::size_t b = 0x7F; b < 256; ++b) table[b] = true;
  for (const char c : std::string_view("\"#<>?`{}")) table[static_cast<unsigned char>(c)] = true;
  return table;
}();
// The same for a query of an http URL.
constexpr auto kQueryEscapes = [] {
  // Unlike the path table, "?", "`", "{" and "}" stay as they are here, and "'" is escaped.
  std::array<bool, 256> table{};
  for (std::size_t b = 0; b <= 0x20; ++b) table[b] = true;
  for (std::size_t b = 0x7F; b < 256; ++b) table[b] = true;
  for (const char c : std::string_view("\"#<>'")) table[static_cast<unsigned char>(c)] = true;
  return table;
}();

// Each escaped byte becomes "%" and two upper-case hex digits: a space gives "%20", byte 0xC3
// gives "%C3".
void append_escaped(std::string& out, std::string_view text, const std::array<bool, 256>& escape) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (!escape[byte]) {
      out += c;
      continue;
    }
    out += '%';
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
  }
}

// The default port of the schemes whose URLs have a host, "" for others.
std::optional<std::string_view> default_port(std::string_view scheme) {
  // Nothing here means the scheme has no host part, and `normal_url` leaves the rest of such a URL
  // untouched. "file" gives "", which differs from any non-empty port, so a port written on a file
  // URL is kept.
  if (scheme == "http" || scheme == "ws") return "80";
  if (scheme == "https" || scheme == "wss") return "443";
  if (scheme == "ftp") return "21";
  if (scheme == "file") return "";
  return std::nullopt;
}

// A path with its "." and ".." segments resolved; "/a/b/.." is "/a/".
std::string remove_dot_segments(std::string_view path) {
  // Expects a path starting with "/". Trace of "/a/b/..": "a" and "b" are pushed, then the final
  // ".." pops "b" and pushes an empty segment, giving "/a/". For "/..", nothing is popped and the
  // result is "/". Empty segments from "//" are kept.
  std::vector<std::string_view> segments;
  std::size_t pos = 1;  // past the leading "/"
  while (pos <= path.size()) {
    std::size_t slash = path.find('/', pos);
    if (slash == std::string_view::npos) slash = path.size();
    const std::string_view segment = path.substr(pos, slash - pos);
    const bool last = slash == path.size();
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
      if (last) segments.emplace_back();
    } else if (segment == ".") {
      if (last) segments.emplace_back();
    } else {
      segments.push_back(segment);
    }
    pos = slash + 1;
  }
  std::string out;
  for (const std::string_view segment : segments) {
    out += '/';
    out += segment;
  }
  return out.empty() ? "/" : out;
}

// `text` as an absolute URL in normal form without its fragment, or nothing
// when it is not one. Scheme and host are lower-cased, a default port is
// dropped, an empty path becomes "/", dot segments are resolved and the bytes
// a URL cannot hold as they are are percent-encoded.
std::optional<std::string> normal_url(std::string_view text) {
  // Tabs and line breaks are dropped anywhere in the text, not only at its ends.
  std::string input;
  for (const char c : trim_ascii(text)) {
    if (c != '\t' && c != '\n' && c != '\r') input += c;
  }
  std::string_view rest = input;
  const std::size_t hash = rest.find('#');
  if (hash != std::string_view::npos) rest = rest.substr(0, hash);

  const std::size_t colon = rest.find(':');
  if (colon == std::string_view::npos || colon == 0 || !is_ascii_alpha(rest[0])) {
    return std::nullopt;
  }
  std::string scheme(rest.substr(0, colon));
  for (char& c : scheme) {
    if (!is_ascii_alpha(c) && !is_ascii_digit(c) && c != '+' && c != '-' && c != '.') {
      return std::nullopt;
    }
    c = ascii_lower(c);
  }
  rest = rest.substr(colon + 1);
  const std::optional<std::string_view> port_of_scheme = default_port(scheme);
  // For a scheme such as "mailto", only the scheme is lower-cased and the rest is kept byte for
  // byte.
  if (!port_of_scheme) return scheme + ":" + std::string(rest);  // no host to normalise

  while (!rest.empty() && (rest.front() == '/' || rest.front() == '\\')) rest.remove_prefix(1);
  const std::size_t authority_end = rest.find_first_of("/\\?");
  std::string_view authority = rest.substr(0, authority_end);
  rest = authority_end == std::string_view::npos ? std::string_view() : rest.substr(authority_end);

  std::string out = scheme + "://";
  // User information up to the last "@" is copied unchanged, without lower-casing.
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    out += authority.substr(0, at + 1);
    authority = authority.substr(at + 1);
  }
  std::string_view host = authority;
  std::string_view port;
  // A bracketed IPv6 host has its port colon searched after "]": "[::1]:8080" gives host "[::1]"
  // and port "8080". Otherwise the last colon is used.
  const std::size_t port_colon =
      authority.starts_with('[') ? authority.find(':', authority.find(']')) : authority.rfind(':');
  if (port_colon != std::string_view::npos) {
    host = authority.substr(0, port_colon);
    port = authority.substr(port_colon + 1);
  }
  if (host.empty() && scheme != "file") return std::nullopt;
  for (const char c : host) {
    if (static_cast<unsigned char>(c) <= 0x20 ||
        std::string_view("<>^|%").find(c) != std::string_view::npos) {
      return std::nullopt;
    }
    out += ascii_lower(c);
  }
  while (port.size() > 1 && port.front() == '0') port.remove_prefix(1);
  if (!port.empty()) {
    // Leading zeros were stripped just above, so "0080" becomes "80" and is dropped as the default
    // port for http. A bare "example.com:" has an empty port and nothing is added.
    const std::optional<std::uint64_t> number = parse_unsigned(port);
    if (!number || *number > 65535) return std::nullopt;
    if (port != *port_of_scheme) {
      out += ':';
      out += port;
    }
  }

  // Backslashes become slashes only in the path; the query keeps them.
  const std::size_t question = rest.find('?');
  std::string path(rest.substr(0, question));
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  if (path.empty()) path = "/";
  append_escaped(out, remove_dot_segments(path), kPathEscapes);
  if (question != std::string_view::npos) {
    out += '?';
    append_escaped(out, rest.substr(question + 1), kQueryEscapes);
  }
  return out;
}

std::string_view without_one_trailing_slash(std::string_view text) {
  if (text.ends_with('/')) text.remove_suffix(1);
  return text;
}

std::string_view without_trailing_slashes(std::string_view text) {
  while (text.ends_with('/')) text.remove_suffix(1);
  return text;
}

bool is_resolver_url(std::string_view url) {
  return may_be_doi_url(url) &&
         RE2::FullMatch(re2::StringPiece(url.data(), url.size()), doi_url_regex());
}

}  // namespace

// The lock is released while `ask` runs. Two threads asking for the same URL at once may both
// send, and `try_emplace` keeps whichever answer is stored first. Errors are remembered too, so a
// URL that failed is not asked again through the same `ProbeAnswers`.
template <class T>
Result<T> ProbeAnswers::remembered(std::unordered_map<std::string, Result<T>>& known,
                                   const std::string& url, const std::function<Result<T>()>& ask) {
  {
    const std::lock_guard lock(mutex_);
    if (const auto answer = known.find(url); answer != known.end()) return answer->second;
  }
  Result<T> answer = ask();
  const std::lock_guard lock(mutex_);
  known.try_emplace(url, answer);
  return answer;
}

Result<long> ProbeAnswers::status(const std::string& url,
                                  const std::function<Result<long>()>& ask) {
  return remembered(statuses_, url, ask);
}

Result<std::string> ProbeAnswers::final_url(const std::string& url,
                                            const std::function<Result<std::string>()>& ask) {
  return remembered(final_urls_, url, ask);
}

namespace {

// HEAD comes first; a 405 or 501 answer causes one retry with GET on the same request.
Result<long> ask_status(const OnlineAccess& online, const std::string& url) {
  net::HttpRequest request = probe_request(online, url, net::HttpMethod::Head);
  Result<net::HttpResponse> answer = send(online, request);
  // Servers that do not take HEAD are asked again with a GET.
  if (answer && (answer->status == 405 || answer->status == 501)) {
    request.method = net::HttpMethod::Get;
    answer = send(online, request);
  }
  if (!answer) return std::unexpected(std::move(answer.error()));
  return answer->status;
}

// Uses GET, and returns the `final_url` that the HTTP layer reports in the response.
Result<std::string> ask_final_url(const OnlineAccess& online, const std::string& url) {
  Result<net::HttpResponse> answer = send(online, probe_request(online, url, net::HttpMethod::Get));
  if (!answer) return std::unexpected(std::move(answer.error()));
  return std::move(answer->final_url);
}

}  // namespace

// Without a shared `answers` store, every call sends its own requests.
Result<long> probe_url(const OnlineAccess& online, const std::string& url) {
  if (online.answers == nullptr) return ask_status(online, url);
  return online.answers->status(url, [&] { return ask_status(online, url); });
}

Result<std::string> final_url(const OnlineAccess& online, const std::string& url) {
  if (online.answers == nullptr) return ask_final_url(online, url);
  return online.answers->final_url(url, [&] { return ask_final_url(online, url); });
}

bool same_url(std::string_view a, std::string_view b) {
  const std::optional<std::string> normal_a = normal_url(a);
  const std::optional<std::string> normal_b = normal_url(b);
  if (normal_a && normal_b) {
    return without_one_trailing_slash(*normal_a) == without_one_trailing_slash(*normal_b);
  }
  return without_trailing_slashes(a) == without_trailing_slashes(b);
}

// The normalised DOI is appended with path escaping, so its "/" stays as it is, while "?", "#" and
// spaces are percent-encoded.
std::string resolver_url(const net::Services& services, std::string_view doi_text) {
  std::string url = services.doi_resolver;
  append_escaped(url, normalize_doi(doi_text), kPathEscapes);
  return url;
}

void url_reachability(CheckContext& ctx, const RawEntry& entry, const OnlineAccess& online) {
  const std::optional<FieldText> url = field_text(entry, "url");
  if (!url) return;
  report_probe(ctx, LintRule::BIB20, *url, "URL", probe_url(online, std::string(url->text)));
}

void doi_reachability(CheckContext& ctx, const RawEntry& entry, const OnlineAccess& online) {
  const std::optional<FieldText> doi = field_text(entry, "doi");
  if (!doi) return;
  report_probe(ctx, LintRule::BIB30, *doi, "DOI",
               probe_url(online, resolver_url(online.client.services, doi->text)));
}

// Failure to resolve the DOI is not reported here; that is `doi_reachability`'s finding. The
// resolver-URL test runs only after the request has been made.
void doi_redirect(CheckContext& ctx, const RawEntry& entry, const OnlineAccess& online) {
  const std::optional<FieldText> doi = field_text(entry, "doi");
  if (!doi) return;
  // Without a URL there is nothing to compare, and no request to make.
  const std::optional<FieldText> url = field_text(entry, "url");
  if (!url) return;
  const Result<std::string> target =
      final_url(online, resolver_url(online.client.services, doi->text));
  if (!target) return;
  // A resolver link in the url field is the URL rule's business.
  if (is_resolver_url(url->text)) return;
  if (!same_url(url->text, *target)) return;
  ctx.report(LintRule::BIB21, url->content, "URL is exactly where the DOI redirects to",
             "Remove the redundant URL field", {remove_field_edit(ctx.source, entry, *url->field)});
}

// True as soon as any rule of kind Online is not ignored by the configuration.
bool online_rule_active(const LintConfig& config) {
  for (const LintRuleInfo& info : kLintRules) {
    if (info.kind == RuleKind::Online && !config.is_ignored(info.rule)) return true;
  }
  return false;
}

// Entry `index` writes only `findings[index]` and uses its own `CheckContext`, so the workers
// never share diagnostics. Results keep the order of `entries`.
std::vector<DiagnosticList> run_online_checks(std::string_view source, Dialect dialect,
                                              const LintConfig& config,
                                              std::span<const RawEntry> entries,
                                              const OnlineAccess& online) {
  using OnlineRuleFn = void (*)(CheckContext&, const RawEntry&, const OnlineAccess&);
  static constexpr std::array<std::pair<LintRule, OnlineRuleFn>, 4> kRules = {{
      {LintRule::BIB20, &url_reachability},
      {LintRule::BIB30, &doi_reachability},
      {LintRule::BIB21, &doi_redirect},
      {LintRule::BIB28, &retraction},
  }};
  std::vector<OnlineRuleFn> active;
  for (const auto& [rule, fn] : kRules) {
    if (!config.is_ignored(rule)) active.push_back(fn);
  }
  std::vector<DiagnosticList> findings(entries.size());
  // When all four rules are ignored, each entry gets an empty list and no requests are sent.
  if (active.empty()) return findings;
  // The threads mostly wait for answers, so there are as many as entries in
  // flight whatever the number of cores.
  parallel_for_on(kOnlineEntriesInFlight, entries.size(), [&](std::size_t index) {
    CheckContext ctx(config, source, dialect);
    for (const OnlineRuleFn rule : active) rule(ctx, entries[index], online);
    findings[index] = std::move(ctx.diagnostics);
  });
  return findings;
}

}  // namespace citeforge::check

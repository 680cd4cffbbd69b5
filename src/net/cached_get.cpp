/*
 * Serves GET requests through the on-disk cache. `cached_get` turns the request into a key with
 * `cache_key` and answers from a fresh stored entry; otherwise it fetches through the lazily
 * created HTTP client, retrying on 429, and stores each success and each 404 together with its
 * fetch time. Entries are JSON written by `encode_cached_value` and read back by
 * `decode_cached_value`. `open_online_client` supplies the clock and the wait used for freshness
 * and rate limiting, and `cache_dir` chooses the store's location from the environment.
 */
#include "net/cached_get.hpp"

#include <blake3.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <thread>

#include "base/utils.hpp"

namespace citeforge::net {
namespace fs = std::filesystem;

// The version is joined by string-literal concatenation, so CITEFORGE_VERSION must expand to a
// string literal.
std::string_view user_agent() { return "citeforge/" CITEFORGE_VERSION; }

namespace {

std::optional<std::string> home_dir() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  // sysconf may return -1 when there is no fixed limit; a 16384-byte buffer is used then.
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // getpwuid_r reports an error through its return value and a missing entry through a null
  // result; either one, or an empty home directory, gives nothing.
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr || found->pw_dir == nullptr || *found->pw_dir == '\0') {
    return std::nullopt;
  }
  return std::string(found->pw_dir);
}

// Form encoding of one name or value: letters, digits and "*-._" stay,
// a space becomes "+", every other byte "%XX".
void append_form_encoded(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (is_ascii_alpha(c) || is_ascii_digit(c) || c == '*' || c == '-' || c == '.' || c == '_') {
      out += c;
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      // For example, "é" is the two UTF-8 bytes C3 A9 and becomes "%C3%A9", while "a b" becomes
      // "a+b".
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
}

std::uint64_t system_now() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto secs = std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
  // A clock set before the epoch gives 0 rather than wrapping round.
  return secs > 0 ? static_cast<std::uint64_t>(secs) : 0;
}

void store(const OnlineClient& client, const std::string& key, const CachedValue& value) {
  // A failed write only costs a later request again.
  if (client.cache) (void)client.cache->write(key, encode_cached_value(value));
}

// A stored not-found answer is trusted for at most seven days, even when the request's
// time-to-live is longer.
constexpr std::uint64_t kNotFoundTrustS = 7 * 24 * 60 * 60;
// Longer durations (timeouts, Retry-After) are cut to a year, which keeps
// them representable as milliseconds.
constexpr std::uint64_t kLongestWaitS = 365 * 24 * 60 * 60;

std::chrono::seconds bounded_seconds(std::uint64_t secs) {
  // For example, a Retry-After of 10^12 seconds waits one year.
  return std::chrono::seconds(static_cast<std::int64_t>(std::min(secs, kLongestWaitS)));
}
// Attempts are numbered from 0, so five 429 answers are waited out and a sixth is returned as a
// status error.
constexpr int kLastAttempt = 5;

}  // namespace

std::optional<fs::path> cache_dir() {
  // A relative or empty XDG_CACHE_HOME is ignored in favour of the home directory.
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && xdg[0] == '/') {
    return fs::path(xdg) / "citeforge";
  }
  std::optional<std::string> home = home_dir();
  if (!home) return std::nullopt;
  return fs::path(*home) / ".cache" / "citeforge";
}

Result<HttpClient*> LazyHttpClient::get() {
  // call_once ensures that concurrent first calls create the client only once; a creation error is
  // kept and returned on every later call.
  std::call_once(once_, [this] { client_ = HttpClient::create(); });
  if (!client_) return std::unexpected(client_.error());
  return client_->get();
}

Result<OnlineClient> open_online_client(OnlineSettings settings) {
  OnlineClient client;
  client.http = std::make_shared<LazyHttpClient>();
  // Without a directory, `cache` stays empty and `cached_get` neither reads nor writes.
  if (settings.cache_dir) client.cache.emplace(std::move(*settings.cache_dir));
  client.services = std::move(settings.services);
  client.wait = settings.wait ? std::move(settings.wait)
                              : [](std::chrono::seconds s) { std::this_thread::sleep_for(s); };
  client.now = settings.now ? std::move(settings.now) : system_now;
  return client;
}

std::string cache_key_text(const CachedRequest& request) {
  std::string text = request.url + "\n";
  if (request.accept) text += *request.accept + "\n";
  // Sorting pointers to the pairs leaves the request unchanged and makes the key independent of
  // query order: a=1,b=2 and b=2,a=1 give the same text.
  std::vector<const std::pair<std::string, std::string>*> pairs;
  pairs.reserve(request.query.size());
  for (const auto& pair : request.query) pairs.push_back(&pair);
  std::sort(pairs.begin(), pairs.end(), [](const auto* a, const auto* b) { return *a < *b; });
  // Duplicate pairs each appear in the text, so repeating a parameter changes the key.
  for (const auto* pair : pairs) text += pair->first + "=" + pair->second + "&";
  return text;
}

std::string cache_key(const CachedRequest& request) {
  const std::string text = cache_key_text(request);
  blake3_hasher hasher;
  blake3_hasher_init(&hasher);
  blake3_hasher_update(&hasher, text.data(), text.size());
  std::array<std::uint8_t, BLAKE3_OUT_LEN> digest{};
  blake3_hasher_finalize(&hasher, digest.data(), digest.size());
  static constexpr char kHex[] = "0123456789abcdef";
  std::string key;
  key.reserve(2 * digest.size());
  // Each digest byte gives two lower-case hex digits, high nibble first, so the 32-byte digest
  // yields the 64-character key that `path_of` spreads by its first two digits.
  for (const std::uint8_t byte : digest) {
    key += kHex[byte >> 4];
    key += kHex[byte & 0xF];
  }
  return key;
}

std::string request_url(const CachedRequest& request) {
  std::string url = request.url;
  // The first pair is preceded by "?" and each later one by "&"; an empty query leaves the URL
  // unchanged.
  char separator = '?';
  for (const auto& [name, value] : request.query) {
    url += separator;
    separator = '&';
    append_form_encoded(url, name);
    url += '=';
    append_form_encoded(url, value);
  }
  return url;
}

std::string encode_cached_value(const CachedValue& value) {
  nlohmann::json outcome =
      value.body ? nlohmann::json{{"Success", *value.body}} : nlohmann::json("NotFound");
  const nlohmann::json stored = nlohmann::json::array({std::move(outcome), value.fetched_at});
  // The replace error handler writes invalid UTF-8 as U+FFFD instead of throwing.
  return stored.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<CachedValue> decode_cached_value(std::string_view text) {
  // Parsing without exceptions gives a discarded value for bad text, which fails the array test
  // below.
  const nlohmann::json stored = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!stored.is_array() || stored.size() != 2 || !stored[1].is_number_unsigned()) {
    return std::nullopt;
  }
  CachedValue value;
  value.fetched_at = stored[1].get<std::uint64_t>();
  const nlohmann::json& outcome = stored[0];
  // A NotFound entry is returned with `body` left empty.
  if (outcome.is_string() && outcome.get_ref<const std::string&>() == "NotFound") return value;
  if (!outcome.is_object() || outcome.size() != 1) return std::nullopt;
  const auto success = outcome.find("Success");
  if (success == outcome.end() || !success->is_string()) return std::nullopt;
  value.body = success->get<std::string>();
  return value;
}

Result<std::string> cached_get(const OnlineClient& client, const CachedRequest& request) {
  const std::string key = cache_key(request);

  // A time-to-live of 0 skips the read, but the fetched result is still stored.
  if (request.cache_ttl_s != 0 && client.cache) {
    if (std::optional<std::string> text = client.cache->read(key)) {
      if (std::optional<CachedValue> hit = decode_cached_value(*text)) {
        const std::uint64_t now = client.now();
        // A fetch time in the future, for example after a clock change, counts as age 0.
        const std::uint64_t age = hit->fetched_at > now ? 0 : now - hit->fetched_at;
        if (hit->body) {
          // Example: with a time-to-live of 2592000 seconds (30 days), a body fetched 10 days ago
          // is served, while a stored miss of the same age is fetched again because its trust ends
          // at 7 days.
          if (age < request.cache_ttl_s) return std::move(*hit->body);
        } else if (age < std::min(request.cache_ttl_s, kNotFoundTrustS)) {
          return fail("404 Not Found (cached)");
        }
      }
    }
  }

  HttpRequest http_request;
  http_request.url = request_url(request);
  http_request.timeout = bounded_seconds(request.timeout_s);
  http_request.headers.push_back({"User-Agent", std::string(user_agent())});
  if (request.accept) http_request.headers.push_back({"Accept", *request.accept});

  Result<HttpClient*> http = client.http->get();
  if (!http) return std::unexpected(std::move(http.error()));
  std::uint64_t backoff_s = 1;
  for (int attempt = 0;; ++attempt) {
    Result<HttpResponse> response = (*http)->get(http_request);
    // A transport error is returned at once; only 429 answers are retried.
    if (!response) return std::unexpected(std::move(response.error()));

    if (response->status == 429 && attempt < kLastAttempt) {
      const std::optional<std::string_view> retry_after = response->header("Retry-After");
      std::optional<std::uint64_t> seconds;
      // Only a whole number of seconds is used; a date or any other text falls back to the backoff
      // delay.
      if (retry_after) seconds = parse_unsigned(trim_ascii(*retry_after));
      if (seconds) {
        client.wait(bounded_seconds(*seconds));
      } else {
        // Without any Retry-After header, the five waits are 1, 2, 4, 8 and 16 seconds.
        client.wait(bounded_seconds(backoff_s));
        // Only an answer without any hint doubles the delay.
        if (!retry_after) backoff_s *= 2;
      }
      continue;
    }
    if (response->status == 404) {
      // Only a 404 is stored as a miss; other error statuses are never stored, so they are
      // requested again the next time.
      store(client, key, CachedValue{std::nullopt, client.now()});
      return fail("404 Not Found");
    }
    if (response->status >= 400) return std::unexpected(status_error(*response));

    std::string body = response->text();
    // The stored body is the decoded text returned by `text()`, not the raw bytes.
    store(client, key, CachedValue{body, client.now()});
    return body;
  }
}

void cache_forget(const OnlineClient& client, const CachedRequest& request) {
  // Uses the same key as `cached_get`, so the request must match the one that stored the entry,
  // apart from query order.
  if (client.cache) client.cache->forget(cache_key(request));
}

}  // namespace citeforge::net

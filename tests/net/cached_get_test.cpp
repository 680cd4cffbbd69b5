#include "net/cached_get.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/fake_service.hpp"
#include "test_support.hpp"

namespace citeforge::net {
namespace {

namespace fs = std::filesystem;
using testing::FakeReply;
using testing::FakeService;
using testing::SeenRequest;
using testing::TempDir;

constexpr std::uint64_t kDay = 24 * 60 * 60;
constexpr std::uint64_t kStart = 1700000000;

// A client against fakes: the cache in a temporary directory, a clock the
// test moves, and rate-limit waits recorded instead of slept.
struct Harness {
  TempDir dir;
  std::atomic<std::uint64_t> now{kStart};
  std::mutex waits_mutex;
  std::vector<std::chrono::seconds> waits;
  OnlineClient client;

  explicit Harness(bool with_cache = true) {
    OnlineSettings settings;
    settings.cache_dir = with_cache ? std::optional(dir.path() / "cache") : std::nullopt;
    settings.now = [this] { return now.load(); };
    settings.wait = [this](std::chrono::seconds s) {
      const std::lock_guard lock(waits_mutex);
      waits.push_back(s);
    };
    Result<OnlineClient> opened = open_online_client(std::move(settings));
    if (!opened) throw std::runtime_error(opened.error().message);
    client = std::move(*opened);
  }

  CachedRequest request(const FakeService& service, std::string path,
                        std::uint64_t ttl = 30 * kDay) const {
    CachedRequest r;
    r.url = service.base_url() + path;
    r.cache_ttl_s = ttl;
    r.timeout_s = 5;
    return r;
  }

  // Regular files under the cache directory.
  std::vector<fs::path> cache_files() const {
    std::vector<fs::path> files;
    const fs::path root = dir.path() / "cache";
    if (!fs::exists(root)) return files;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
      if (item.is_regular_file()) files.push_back(item.path());
    }
    return files;
  }
};

// A service that answers `body` and counts.
FakeService echo_service(std::string body = R"({"ok":true})") {
  return FakeService([body](const SeenRequest&) {
    FakeReply reply;
    reply.body = body;
    return reply;
  });
}

// The key text and digest: query pairs sorted (so their order does not
// matter), the Accept value part of the key.
TEST(CacheKey, SortsQueryPairsAndIncludesAccept) {
  CachedRequest a;
  a.url = "https://api.example.org/works";
  a.query = {{"b", "2"}, {"a", "1"}};
  CachedRequest b = a;
  b.query = {{"a", "1"}, {"b", "2"}};
  EXPECT_EQ(cache_key_text(a), "https://api.example.org/works\na=1&b=2&");
  EXPECT_EQ(cache_key(a), cache_key(b));
  EXPECT_EQ(cache_key(a).size(), 64u);
  EXPECT_EQ(cache_key(a).find_first_not_of("0123456789abcdef"), std::string::npos);

  CachedRequest with_accept = a;
  with_accept.accept = "application/json";
  EXPECT_EQ(cache_key_text(with_accept),
            "https://api.example.org/works\napplication/json\na=1&b=2&");
  EXPECT_NE(cache_key(with_accept), cache_key(a));

  CachedRequest empty;
  EXPECT_EQ(cache_key_text(empty), "\n");
  EXPECT_EQ(request_url(a), "https://api.example.org/works?b=2&a=1");
  CachedRequest encoded;
  encoded.url = "u";
  encoded.query = {{"q", "a b&c=d/é"}};
  EXPECT_EQ(request_url(encoded), "u?q=a+b%26c%3Dd%2F%C3%A9");
}

// Stored values are `[{"Success": body}, secs]` or `["NotFound", secs]`;
// anything else reads as no value.
TEST(CacheValue, RoundTripsAndRejectsMalformedValues) {
  EXPECT_EQ(encode_cached_value({std::nullopt, 1700000000}), R"(["NotFound",1700000000])");
  EXPECT_EQ(encode_cached_value({std::string("b\"ody"), 5}), R"([{"Success":"b\"ody"},5])");
  const std::optional<CachedValue> hit = decode_cached_value(R"([{"Success":"x"},7])");
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->body, "x");
  EXPECT_EQ(hit->fetched_at, 7u);
  for (const char* bad :
       {"", "[", R"(["NotFound"])", R"(["NotFound",-1])", R"(["Other",1])", R"([{"Success":1},1])",
        R"([{"Success":"x","More":1},1])", R"(["NotFound",1,2])", R"(["NotFound","1"])", "{}"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(decode_cached_value(bad));
  }
}

// A fresh hit makes no request; a stale one asks again and replaces the
// value; a time stamp in the future counts as fresh.
TEST(CachedGet, FreshHitsAnswerWithoutARequest) {
  Harness h;
  FakeService service = echo_service();
  const CachedRequest request = h.request(service, "works", 3600);

  ASSERT_EQ(cached_get(h.client, request).value_or("?"), R"({"ok":true})");
  EXPECT_EQ(service.request_count(), 1u);
  const std::vector<SeenRequest> seen = service.requests();
  EXPECT_EQ(seen[0].header("User-Agent"), std::string("citeforge/") + CITEFORGE_VERSION);

  h.now = kStart + 3599;
  ASSERT_EQ(cached_get(h.client, request).value_or("?"), R"({"ok":true})");
  EXPECT_EQ(service.request_count(), 1u) << "fresh hit";

  h.now = kStart + 3600;
  ASSERT_TRUE(cached_get(h.client, request));
  EXPECT_EQ(service.request_count(), 2u) << "stale at the TTL";

  // A value written "in the future" (a clock set back) is fresh.
  h.now = kStart;
  ASSERT_TRUE(cached_get(h.client, request));
  EXPECT_EQ(service.request_count(), 2u);
}

// cache-ttl-s = 0 never reads the cache but still stores answers.
TEST(CachedGet, TtlZeroAlwaysFetchesAndStillStores) {
  Harness h;
  FakeService service = echo_service();
  const CachedRequest request = h.request(service, "works", 0);
  ASSERT_TRUE(cached_get(h.client, request));
  ASSERT_TRUE(cached_get(h.client, request));
  EXPECT_EQ(service.request_count(), 2u);
  ASSERT_EQ(h.cache_files().size(), 1u);
  EXPECT_EQ(read_text(h.cache_files()[0]),
            R"([{"Success":"{\"ok\":true}"},)" + std::to_string(kStart) + "]");
}

// A 404 is stored and trusted for min(TTL, 7 days).
TEST(CachedGet, NotFoundIsCachedForAtMostSevenDays) {
  const struct {
    const char* name;
    std::uint64_t ttl;
    std::uint64_t trusted;
  } cases[] = {{"30-day TTL", 30 * kDay, 7 * kDay}, {"1-hour TTL", 3600, 3600}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    FakeService service([](const SeenRequest&) {
      FakeReply reply;
      reply.status = 404;
      reply.body = "no such work";
      return reply;
    });
    const CachedRequest request = h.request(service, "missing", c.ttl);
    Result<std::string> first = cached_get(h.client, request);
    ASSERT_FALSE(first);
    EXPECT_EQ(first.error().message, "404 Not Found");
    ASSERT_EQ(h.cache_files().size(), 1u);
    EXPECT_EQ(read_text(h.cache_files()[0]), R"(["NotFound",)" + std::to_string(kStart) + "]");

    h.now = kStart + c.trusted - 1;
    Result<std::string> cached = cached_get(h.client, request);
    ASSERT_FALSE(cached);
    EXPECT_EQ(cached.error().message, "404 Not Found (cached)");
    EXPECT_EQ(service.request_count(), 1u);

    h.now = kStart + c.trusted;
    Result<std::string> again = cached_get(h.client, request);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().message, "404 Not Found");
    EXPECT_EQ(service.request_count(), 2u);
  }
}

// 429 answers are retried after Retry-After seconds, or after the backoff
// delay (1, 2, 4, ... s) which only an answer without the header doubles; a
// sixth 429 is an error.
TEST(CachedGet, RetriesRateLimitedRequests) {
  struct Case {
    const char* name;
    std::vector<const char*> retry_after;  // one per 429 before the 200; nullptr: no header
    std::vector<int> waits;
  };
  const Case cases[] = {
      {"numeric header", {"3"}, {3}},
      {"header keeps the backoff", {"3", nullptr}, {3, 1}},
      {"plus sign", {"+2"}, {2}},
      {"doubling", {nullptr, nullptr, nullptr}, {1, 2, 4}},
      {"non-numeric header keeps the delay",
       {"Wed, 21 Oct 2015 07:28:00 GMT", nullptr, nullptr},
       {1, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    std::atomic<std::size_t> calls{0};
    FakeService service([&](const SeenRequest&) {
      FakeReply reply;
      const std::size_t n = calls++;
      if (n < c.retry_after.size()) {
        reply.status = 429;
        if (c.retry_after[n] != nullptr) reply.headers = {{"Retry-After", c.retry_after[n]}};
      } else {
        reply.body = "done";
      }
      return reply;
    });
    EXPECT_EQ(cached_get(h.client, h.request(service, "r")).value_or("?"), "done");
    std::vector<int> waited;
    for (const auto w : h.waits) waited.push_back(static_cast<int>(w.count()));
    EXPECT_EQ(waited, c.waits);
  }

  Harness h;
  FakeService always([](const SeenRequest&) {
    FakeReply reply;
    reply.status = 429;
    return reply;
  });
  Result<std::string> gave_up = cached_get(h.client, h.request(always, "r"));
  ASSERT_FALSE(gave_up);
  EXPECT_NE(gave_up.error().message.find("429 Too Many Requests"), std::string::npos);
  EXPECT_EQ(always.request_count(), 6u);
  EXPECT_EQ(h.waits.size(), 5u);
  EXPECT_TRUE(h.cache_files().empty());
}

// Other error statuses and transport failures return at once: no retry,
// nothing stored.
TEST(CachedGet, OtherFailuresAreNotRetriedNorStored) {
  Harness h;
  FakeService service([](const SeenRequest& req) {
    FakeReply reply;
    reply.status = req.target == "/slow" ? 200 : 500;
    reply.delay = std::chrono::milliseconds(req.target == "/slow" ? 1800 : 0);
    return reply;
  });
  Result<std::string> server_error = cached_get(h.client, h.request(service, "boom"));
  ASSERT_FALSE(server_error);
  EXPECT_NE(server_error.error().message.find("500 Internal Server Error"), std::string::npos);

  CachedRequest slow = h.request(service, "slow");
  slow.timeout_s = 1;
  const auto start = std::chrono::steady_clock::now();
  Result<std::string> timed_out = cached_get(h.client, slow);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1700));
  ASSERT_FALSE(timed_out);
  EXPECT_EQ(service.request_count(), 2u);
  EXPECT_TRUE(h.waits.empty());
  EXPECT_TRUE(h.cache_files().empty());
}

// A corrupt or cut-off stored value is a miss that the fetch replaces; a
// cache that cannot be written still returns the answer; without a cache
// directory nothing is read or written.
TEST(CachedGet, BadCachesAreMissesNotFailures) {
  Harness h;
  FakeService service = echo_service();
  const CachedRequest request = h.request(service, "works");
  const CacheStore store(h.dir.path() / "cache");
  using namespace std::string_view_literals;
  for (const std::string_view corrupt :
       {""sv, "[{\"Success\":\"trunc"sv, "garbage"sv, "\x00\x01"sv}) {
    SCOPED_TRACE(std::string(corrupt));
    ASSERT_TRUE(store.write(cache_key(request), corrupt));
    ASSERT_EQ(cached_get(h.client, request).value_or("?"), R"({"ok":true})");
    EXPECT_TRUE(decode_cached_value(*store.read(cache_key(request))));
  }
  EXPECT_EQ(service.request_count(), 4u);

  // The cache directory's place is taken by a file: nothing can be written.
  OnlineSettings blocked;
  write_text(h.dir.path() / "file", "x");
  blocked.cache_dir = h.dir.path() / "file" / "cache";
  Result<OnlineClient> client = open_online_client(blocked);
  ASSERT_TRUE(client);
  EXPECT_EQ(cached_get(*client, request).value_or("?"), R"({"ok":true})");

  Harness none(/*with_cache=*/false);
  ASSERT_TRUE(cached_get(none.client, request));
  ASSERT_TRUE(cached_get(none.client, request));
  EXPECT_EQ(service.request_count(), 7u);
  EXPECT_FALSE(fs::exists(none.dir.path() / "cache"));
}

// cache_forget drops a stored answer, so the next call asks again.
TEST(CachedGet, ForgottenAnswersAreFetchedAgain) {
  Harness h;
  FakeService service = echo_service();
  const CachedRequest request = h.request(service, "works");
  ASSERT_TRUE(cached_get(h.client, request));
  cache_forget(h.client, request);
  EXPECT_TRUE(h.cache_files().empty());
  ASSERT_TRUE(cached_get(h.client, request));
  EXPECT_EQ(service.request_count(), 2u);
}

// Many threads asking for one key at once all get the whole answer, and the
// cache ends with one complete value and no temporary files.
TEST(CachedGet, ManyThreadsFetchOneKeyAtOnce) {
  Harness h;
  const std::string body(200000, 'z');
  FakeService service([&body](const SeenRequest&) {
    FakeReply reply;
    reply.body = body;
    reply.delay = std::chrono::milliseconds(20);
    return reply;
  });
  CachedRequest request = h.request(service, "same", 0);  // every call fetches and writes
  std::atomic<int> whole{0};
  {
    std::vector<std::jthread> threads;
    for (int i = 0; i < 16; ++i) {
      threads.emplace_back([&] {
        Result<std::string> got = cached_get(h.client, request);
        if (got && *got == body) ++whole;
      });
    }
  }
  EXPECT_EQ(whole.load(), 16);
  const std::vector<fs::path> files = h.cache_files();
  ASSERT_EQ(files.size(), 1u);
  const std::optional<CachedValue> value = decode_cached_value(read_text(files[0]));
  ASSERT_TRUE(value);
  EXPECT_EQ(value->body, body);
}

// The cache directory follows XDG_CACHE_HOME when it is absolute, then HOME.
TEST(CacheDir, FollowsXdgCacheHomeThenHome) {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  const char* home = std::getenv("HOME");
  const std::string saved_xdg = xdg != nullptr ? xdg : "";
  const std::string saved_home = home != nullptr ? home : "";

  ::setenv("XDG_CACHE_HOME", "/xdg/cache", 1);
  ::setenv("HOME", "/home/u", 1);
  EXPECT_EQ(cache_dir(), fs::path("/xdg/cache/citeforge"));
  ::setenv("XDG_CACHE_HOME", "relative/cache", 1);
  EXPECT_EQ(cache_dir(), fs::path("/home/u/.cache/citeforge"));
  ::unsetenv("XDG_CACHE_HOME");
  EXPECT_EQ(cache_dir(), fs::path("/home/u/.cache/citeforge"));
  ::setenv("HOME", "", 1);
  const std::optional<fs::path> from_passwd = cache_dir();
  if (from_passwd) {
    EXPECT_EQ(from_passwd->filename(), "citeforge");
  }

  if (xdg != nullptr) ::setenv("XDG_CACHE_HOME", saved_xdg.c_str(), 1);
  if (home != nullptr) {
    ::setenv("HOME", saved_home.c_str(), 1);
  } else {
    ::unsetenv("HOME");
  }
}

}  // namespace
}  // namespace citeforge::net

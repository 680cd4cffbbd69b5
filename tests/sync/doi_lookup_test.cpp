#include "sync/doi_lookup.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "net/fake_service.hpp"
#include "test_support.hpp"

namespace citeforge::sync {
namespace {

using testing::FakeReply;
using testing::FakeService;
using testing::SeenRequest;
using testing::TempDir;

using testing::kScienceDoi;
const std::string kScienceFile =
    "doi-csl-json/crossref-2026-journal-article-10.1126_science.169.3946.635.json";

// An online client whose DOI resolver is `resolver` and whose cache is `dir`.
net::OnlineClient client_for(const FakeService& resolver, const TempDir& dir) {
  net::OnlineSettings settings;
  settings.services.doi_resolver = resolver.base_url();
  settings.cache_dir = dir.path() / "cache";
  settings.wait = [](std::chrono::seconds) {};
  Result<net::OnlineClient> client = net::open_online_client(std::move(settings));
  if (!client) throw std::runtime_error(client.error().message);
  return std::move(*client);
}

// A resolver that redirects shortDOIs as `location` says and answers full
// DOIs with the recorded CSL-JSON of `answers` (path -> body).
FakeReply resolver_reply(const SeenRequest& req, const std::string& body) {
  FakeReply reply;
  if (req.target == "/bcd" || req.target == "/10/bcd") {
    reply.status = 302;
    reply.headers = {
        {"Location", "https://doi.org/" + std::string("10.1126/science.169.3946.635")}};
    return reply;
  }
  if (req.target == "/" + std::string("10.1126/science.169.3946.635")) {
    reply.body = body;
    reply.content_type = "application/vnd.citationstyles.csl+json";
    return reply;
  }
  reply.status = 404;
  return reply;
}

// A shortDOI becomes the DOI its redirect names, taken as written; the
// resolution sends neither User-Agent nor Accept.
TEST(ResolveShortDoi, TakesTheDoiOfTheRedirect) {
  FakeService resolver([](const SeenRequest& req) {
    FakeReply reply;
    reply.status = 301;
    reply.headers = {{"Location", "https://dx.doi.org/10.1000/ABC(1)"}};
    reply.body = req.target;
    return reply;
  });
  net::Services services;
  services.doi_resolver = resolver.base_url();
  for (const char* short_doi : {"bcd", "10/bcd"}) {
    SCOPED_TRACE(short_doi);
    EXPECT_EQ(resolve_short_doi(services, short_doi).value_or("?"), "10.1000/ABC(1)");
  }
  const std::vector<SeenRequest> seen = resolver.requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].target, "/10/bcd");
  EXPECT_FALSE(seen[0].has_header("User-Agent"));
  EXPECT_FALSE(seen[0].has_header("Accept"));
}

// Each way a shortDOI answer can fall short has its own error.
TEST(ResolveShortDoi, ReportsEachFailure) {
  struct Case {
    const char* name;
    int status;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string error;
  };
  const Case cases[] = {
      {"not a redirect", 200, {}, "Expected redirection for 10/bcd, but got 200 OK"},
      {"not found", 404, {}, "Expected redirection for 10/bcd, but got 404 Not Found"},
      {"no location", 302, {}, "Redirection response missing Location header"},
      {"not a resolver URL",
       302,
       {{"Location", "https://example.org/10.1/x"}},
       "Could not extract full DOI from redirect URL"},
      {"not visible ASCII",
       302,
       {{"Location", "https://doi.org/10.1000/\xC3\xA9"}},
       "failed to convert header to a str"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeService resolver([&c](const SeenRequest&) {
      FakeReply reply;
      reply.status = c.status;
      reply.headers = c.headers;
      return reply;
    });
    net::Services services;
    services.doi_resolver = resolver.base_url();
    Result<std::string> full = resolve_short_doi(services, "10/bcd");
    ASSERT_FALSE(full);
    EXPECT_EQ(full.error().message, c.error);
  }
}

// The metadata is asked with the CSL-JSON media type and our user agent,
// cached, and turned into a record that carries the full DOI; a shortDOI is
// resolved first; a DOI given as a resolver URL or with "doi:" is normalised.
TEST(FetchDoiMetadata, FetchesCachesAndConvertsARecordedAnswer) {
  const std::string body = testing::recorded_answer(kScienceFile);
  FakeService resolver([&body](const SeenRequest& req) { return resolver_reply(req, body); });
  TempDir dir;
  const net::OnlineClient client = client_for(resolver, dir);
  const SyncConfig config;

  for (const char* input : {"10.1126/science.169.3946.635", " DOI:10.1126/SCIENCE.169.3946.635 ",
                            "https://doi.org/10.1126/science.169.3946.635", "10/bcd"}) {
    SCOPED_TRACE(input);
    Result<MetadataRecord> record = fetch_doi_metadata(client, input, config);
    ASSERT_TRUE(record) << record.error().message;
    EXPECT_EQ(record->doi, kScienceDoi);
    EXPECT_TRUE(record->title);
    EXPECT_EQ(record->entry_type, EntryType::Article);
  }
  // One metadata request (then cache hits) and one shortDOI resolution.
  const std::vector<SeenRequest> seen = resolver.requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].header("Accept"), "application/vnd.citationstyles.csl+json");
  EXPECT_EQ(seen[0].header("User-Agent"), std::string("citeforge/") + CITEFORGE_VERSION);
  EXPECT_EQ(seen[1].target, "/10/bcd");
}

// Every error of the lookup, with its text.
TEST(FetchDoiMetadata, ReportsEachError) {
  std::atomic<int> status{404};
  std::string body;
  FakeService resolver([&](const SeenRequest& req) {
    if (req.target == "/10/bcd") {
      FakeReply reply;
      reply.status = 200;
      return reply;
    }
    FakeReply reply;
    reply.status = status;
    reply.body = body;
    return reply;
  });
  TempDir dir;
  const net::OnlineClient client = client_for(resolver, dir);
  const SyncConfig config;

  Result<MetadataRecord> invalid = fetch_doi_metadata(client, "10.1000/A<B", config);
  ASSERT_FALSE(invalid);
  EXPECT_EQ(invalid.error().message, "10.1000/a<b is not a valid DOI");
  EXPECT_EQ(resolver.request_count(), 0u);

  Result<MetadataRecord> short_fails = fetch_doi_metadata(client, "doi:10/BCD", config);
  ASSERT_FALSE(short_fails);
  EXPECT_EQ(short_fails.error().message, "Expected redirection for 10/bcd, but got 200 OK");

  for (const char* expected : {"404 Not Found", "404 Not Found (cached)"}) {
    Result<MetadataRecord> missing = fetch_doi_metadata(client, "10.1000/missing", config);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message, expected);
  }
  EXPECT_EQ(resolver.request_count(), 2u);

  status = 503;
  Result<MetadataRecord> unavailable = fetch_doi_metadata(client, "10.1000/down", config);
  ASSERT_FALSE(unavailable);
  EXPECT_NE(unavailable.error().message.find("503 Service Unavailable"), std::string::npos);

  // Answers that yield no record are errors and are not kept: the next
  // lookup asks again.
  status = 200;
  const struct {
    const char* name;
    std::string body;
    std::string error;  // "" when only the presence of an error is checked
  } unusable[] = {
      {"proxy error page", "<html><body>Gateway error</body></html>", ""},
      {"cut-off JSON", R"({"type": "journal-article", "title": "Half)", ""},
      {"unknown type", R"({"type": "no-such-type", "title": "T"})",
       "Unknown DOI metadata type: `no-such-type`"},
  };
  for (const auto& c : unusable) {
    SCOPED_TRACE(c.name);
    body = c.body;
    const std::size_t before = resolver.request_count();
    for (int round = 0; round < 2; ++round) {
      Result<MetadataRecord> record = fetch_doi_metadata(client, "10.1000/bad", config);
      ASSERT_FALSE(record);
      if (!c.error.empty()) {
        EXPECT_EQ(record.error().message, c.error);
      }
    }
    EXPECT_EQ(resolver.request_count(), before + 2);
  }
}

}  // namespace
}  // namespace citeforge::sync

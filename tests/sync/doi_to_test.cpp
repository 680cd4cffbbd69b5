#include "sync/doi_to.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "net/cached_get.hpp"
#include "net/fake_service.hpp"
#include "test_support.hpp"

namespace citeforge::sync {
namespace {

namespace fs = std::filesystem;
using testing::FakeReply;
using testing::FakeService;
using testing::SeenRequest;
using testing::TempDir;

const std::string kDoi = "10.1126/science.169.3946.635";
const std::string kAnswer =
    "doi-csl-json/crossref-2026-journal-article-10.1126_science.169.3946.635.json";
const fs::path kExpected = fs::path(CITEFORGE_SOURCE_DIR) / "tests" / "fixtures" / "doi-to";

struct Printed {
  int status = -1;
  std::string out;
  std::string err;
};

Printed doi_to(OutputFormat format, const std::string& doi, const FakeService& resolver,
               const fs::path& cache) {
  std::istringstream in;
  std::ostringstream out, err;
  net::OnlineSettings online;
  online.services.doi_resolver = resolver.base_url();
  online.cache_dir = cache;
  const ConfigLayers base;  // defaults only
  Result<int> status = run_doi_to_command(format, doi, base, CommandIo{in, out, err}, online);
  Printed printed;
  printed.status = status.value_or(-1);
  printed.out = out.str();
  printed.err = status ? err.str() : status.error().message;
  return printed;
}

// The entry of a recorded resolver answer in each of the four formats: the
// .bib formats normalised, CSL-JSON as one object without an id, RIS as one
// record; each followed by one line feed.
TEST(DoiTo, PrintsTheRecordedAnswerInEachFormat) {
  const std::string answer = testing::recorded_answer(kAnswer);
  FakeService resolver([&answer](const SeenRequest&) {
    FakeReply reply;
    reply.body = answer;
    return reply;
  });
  TempDir dir;
  const struct {
    OutputFormat format;
    const char* expected;
  } cases[] = {{OutputFormat::Biblatex, "science.biblatex.bib"},
               {OutputFormat::Bibtex, "science.bibtex.bib"},
               {OutputFormat::CslJson, "science.csl.json"},
               {OutputFormat::Ris, "science.ris"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    const Printed printed = doi_to(c.format, kDoi, resolver, dir.path() / "cache");
    EXPECT_EQ(printed.status, 0) << printed.err;
    if (std::getenv("CITEFORGE_UPDATE_GOLDEN") != nullptr) {
      write_text(kExpected / c.expected, printed.out);
    }
    EXPECT_EQ(printed.out, read_text(kExpected / c.expected));
  }
  // Only the first format asked the service; the others came from the cache.
  EXPECT_EQ(resolver.request_count(), 1u);
}

// The lookup's errors end the command; nothing is printed.
TEST(DoiTo, LookupErrorsEndTheCommand) {
  FakeService resolver([](const SeenRequest&) {
    FakeReply reply;
    reply.status = 404;
    return reply;
  });
  TempDir dir;
  const Printed missing = doi_to(OutputFormat::Bibtex, "10.1000/none", resolver, dir.path());
  EXPECT_EQ(missing.status, -1);
  EXPECT_EQ(missing.err, "404 Not Found");
  EXPECT_EQ(missing.out, "");
  const Printed invalid = doi_to(OutputFormat::Ris, "not a doi", resolver, dir.path());
  EXPECT_EQ(invalid.err, "not a doi is not a valid DOI");
}

// From a warm cache the program answers without any network traffic: the
// cached answer under the public resolver's URL is all it needs.
TEST(DoiTo, AnswersFromAWarmCacheWithoutTheNetwork) {
  TempDir dir;
  net::CachedRequest request;
  request.url = net::Services{}.doi_resolver + kDoi;
  request.accept = "application/vnd.citationstyles.csl+json";
  const net::CacheStore store(dir.path() / "xdg" / "citeforge");
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  ASSERT_TRUE(store.write(net::cache_key(request),
                          net::encode_cached_value({testing::recorded_answer(kAnswer),
                                                    static_cast<std::uint64_t>(now)})));
  // No proxy can be reached and no name resolves: any request would fail.
  ::setenv("XDG_CACHE_HOME", (dir.path() / "xdg").c_str(), 1);
  ::setenv("https_proxy", "http://127.0.0.1:9", 1);
  const testing::RunResult run = testing::run_citeforge({"doi-to", "bibtex", kDoi}, dir.path());
  ::unsetenv("XDG_CACHE_HOME");
  ::unsetenv("https_proxy");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, read_text(kExpected / "science.bibtex.bib"));
}

}  // namespace
}  // namespace citeforge::sync

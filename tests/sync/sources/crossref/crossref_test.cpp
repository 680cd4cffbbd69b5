#include "sync/sources/crossref/crossref.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/utils.hpp"
#include "sync/sources/source_test_support.hpp"

namespace citeforge::sync::crossref {
namespace {

using testing::BibEntry;
using testing::kRecordedAnswers;
using testing::recorded_answer;

constexpr const char* kWorks = "crossref";

// The search goes to /works with the query, then rows = 2.
TEST(CrossrefRequest, SendsFamilyNamesTitleAndVenue) {
  const BibEntry bib(
      "@article{lecun2015, author = {LeCun, Yann and Bengio, Yoshua and Hinton, Geoffrey},"
      " title = {Deep learning}, journal = {Nature}, volume = {521}, year = {2015}}");
  const auto request = search_request(bib.entry());
  ASSERT_TRUE(request.has_value()) << request.error().message;
  EXPECT_EQ(*request,
            (SourceRequest{
                SearchService::Crossref,
                "works",
                {{"query", "LeCun Bengio Hinton Deep learning Nature 521 2015"}, {"rows", "2"}}}));
}

// The other pieces of the search text, one at a time.
TEST(CrossrefRequest, ReadsVolumeIssuePublisherAndDate) {
  const struct {
    const char* fields;
    const char* query;
  } cases[] = {
      {"volume = {XIV}", "T 14"},
      {"volume = {xiv}", "T 14"},
      {"volume = {Xiv}", "T Xiv"},
      {"volume = {+007}", "T 7"},
      {"volume = {0}", "T 0"},
      {"volume = {12a}", "T 12a"},
      {"journaltitle = {J. Chem.}, issue = {3}", "T J Chem 3"},
      {"publisher = {Springer and {Barnes and Noble}}", "T Springer"},
      {"publisher = {{Barnes and Noble} AND Wiley}", "T Barnes and Noble"},
      {"date = {2019-03}", "T 2019"},
      {"date = {2019/2020}, year = {2019}", "T"},
      {"year = {circa 1900}", "T"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fields);
    const BibEntry bib(std::string("@article{k, title = {T}, ") + c.fields + "}");
    const auto text = search_text(bib.entry());
    ASSERT_TRUE(text.has_value()) << text.error().message;
    EXPECT_EQ(*text, c.query);
  }
  const BibEntry bare("@article{k, journal = {Nature}, year = 2015}");
  const auto none = search_text(bare.entry());
  ASSERT_FALSE(none.has_value());
  EXPECT_EQ(none.error().message, "Not enough input data");
}

// A request goes to the service's public host, or to a local stand-in.
TEST(CrossrefRequest, UsesTheConfiguredBase) {
  const BibEntry bib("@article{k, title = {T}}");
  const auto request = search_request(bib.entry());
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request_url(net::Services{}, *request), "https://api.crossref.org/works");
  net::Services local;
  local.crossref = "http://127.0.0.1:9/";
  EXPECT_EQ(request_url(local, *request), "http://127.0.0.1:9/works");
}

const BibEntry& unrelated_entry() {
  static const BibEntry bib("@article{k, title = {Something else entirely}}");
  return bib;
}

// Three complete articles: fields, names and dates as converted, the
// container title decoded once.
TEST(CrossrefAnswer, ReadsRecordedArticles) {
  CF_RECORDED_ANSWER(body, kWorks, "works-query-global-state-orcid-rows3.json");
  const auto candidates = read_search_answer(unrelated_entry().entry(), body, 0.0);
  ASSERT_TRUE(candidates.has_value()) << candidates.error().message;
  // Scores 13.29, 13.21, 13.19: no test decides.
  ASSERT_EQ(candidates->size(), 3u);
  const MetadataRecord& first = (*candidates)[0].record;
  EXPECT_EQ((*candidates)[0].match, MatchKind::AmbiguousMatch);
  EXPECT_EQ(first.title,
            "Mapping the Global State of Invasive Alien Species: Patterns of Invasion and Policy "
            "Responses");
  EXPECT_EQ(first.journal_title, "Global Ecology and Biogeography");
  EXPECT_EQ(first.entry_type, EntryType::Article);
  ASSERT_GE(first.authors.size(), 1u);
  EXPECT_EQ(first.authors[0], (PersonName{"Turbelin", "Anna J.", std::nullopt}));
  EXPECT_EQ(first.date, (PartialDate{"2016", "9", "25"}));
  EXPECT_EQ(first.pages, "78-92");
  EXPECT_EQ(first.volume, "26");
  EXPECT_EQ(first.issue, "1");
  EXPECT_EQ(first.doi, "10.1111/geb.12517");
  EXPECT_EQ(first.urls, std::vector<std::string>{"http://dx.doi.org/10.1111/geb.12517"});
  EXPECT_EQ(first.source, "Crossref");
  EXPECT_EQ(first.retracted, std::nullopt);
  EXPECT_EQ((*candidates)[2].record.journal_title,
            "Photodermatology, Photoimmunology & Photomedicine");
}

// The real answers that a strict reading would refuse, and those that fail.
TEST(CrossrefAnswer, ReadsOrdinaryAnswersAndFailsOnUnknownTypes) {
  const struct {
    const char* file;
    double minimum_score;
    std::size_t candidates;  // when it succeeds
    const char* error;       // when it fails
  } cases[] = {
      {"works-query-ecology-rows2.json", 0.0, 0, "Unknown DOI metadata type: `reference-entry`"},
      {"works-query-adfaaf-no-hits.json", 0.0, 0, nullptr},
      // 20 items, a dissertation with an author without any name among them.
      {"works-query-widget-cursor-page3-author-without-names.json", 0.0, 20, nullptr},
      // Above 16.86 only: an article without any title is among them.
      {"works-query-renear-ontologies-rows20.json", 16.86, 15, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    CF_RECORDED_ANSWER(body, kWorks, c.file);
    const auto candidates = read_search_answer(unrelated_entry().entry(), body, c.minimum_score);
    if (c.error != nullptr) {
      ASSERT_FALSE(candidates.has_value());
      EXPECT_EQ(candidates.error().message, c.error);
    } else {
      ASSERT_TRUE(candidates.has_value()) << candidates.error().message;
      EXPECT_EQ(candidates->size(), c.candidates);
    }
  }
}

// A single work with an integer score and a content domain without its
// crossmark flag, put into a search answer: read, it is dropped below a
// minimum of 2 and fails on its type (outside the table) otherwise.
TEST(CrossrefAnswer, ReadsIntegerScores) {
  CF_RECORDED_ANSWER(work, kWorks, "work-peer-review-content-domain-without-crossmark.json");
  auto json = parse_json(work);
  ASSERT_TRUE(json.has_value());
  const std::string body = Json{{"message", {{"items", Json::array({(*json)["message"]})}}}}.dump();
  const auto dropped = read_search_answer(unrelated_entry().entry(), body, 2.0);
  ASSERT_TRUE(dropped.has_value()) << dropped.error().message;
  EXPECT_TRUE(dropped->empty());
  const auto kept = read_search_answer(unrelated_entry().entry(), body, 1.0);
  ASSERT_FALSE(kept.has_value());
  EXPECT_EQ(kept.error().message, "Unknown DOI metadata type: `peer-review`");
}

// An organisation is a family name alone; an author object without any name
// is left out rather than becoming an empty name.
TEST(CrossrefAnswer, ReadsOrganisationsAndNamelessAuthors) {
  {
    CF_RECORDED_ANSWER(body, kWorks, "works-filter-rows3-organisation-author-name.json");
    const BibEntry bib("@techreport{k, title = {Fargey Creek, Manitoba}}");
    const auto candidates = read_search_answer(bib.entry(), body, 0.0);
    ASSERT_TRUE(candidates.has_value()) << candidates.error().message;
    ASSERT_EQ(candidates->size(), 1u);
    const MetadataRecord& report = (*candidates)[0].record;
    EXPECT_EQ((*candidates)[0].match, MatchKind::TitleMatch);
    EXPECT_EQ(report.entry_type, EntryType::TechReport);
    EXPECT_EQ(report.authors,
              (std::vector<PersonName>{PersonName{"Geological Survey of Canada", {}, {}}}));
    EXPECT_EQ(report.date, (PartialDate{"1964", std::nullopt, std::nullopt}));
  }
  {
    CF_RECORDED_ANSWER(body, kWorks, "works-query-widget-cursor-page3-author-without-names.json");
    const BibEntry bib(
        "@phdthesis{k, title = {AI-Based Accessibility Widget (AIBAW) Shortcomings for Blind Web "
        "Users}}");
    const auto candidates = read_search_answer(bib.entry(), body, 0.0);
    ASSERT_TRUE(candidates.has_value()) << candidates.error().message;
    ASSERT_EQ(candidates->size(), 1u);
    EXPECT_EQ((*candidates)[0].record.doi, "10.31390/gradschool_theses.6125");
    EXPECT_EQ((*candidates)[0].record.authors,
              (std::vector<PersonName>{PersonName{"Rovira", "Joshua", std::nullopt}}));
  }
}

// Conversion details on a small answer: containers by type, references
// decoded exactly once, retraction, the date's unknown parts.
TEST(CrossrefAnswer, ConvertsOneItem) {
  const std::string body = R"({"message": {"items": [{
    "content-domain": {"domain": []}, "created": {}, "deposited": {}, "indexed": {},
    "member": "1", "prefix": "10.1", "source": "Crossref", "type": "proceedings-article",
    "title": ["on &lt;i&gt;things&lt;/i&gt; &amp;amp; more"], "subtitle": ["a &bogus; one"],
    "container-title": ["Lecture Notes", "Proc. of R&amp;D"],
    "author": [{"given": "J.R.", "family": "smith &amp; co"}, {"given": "Ann"}],
    "publisher": "A & B", "published": {"date-parts": [[2020, null]]},
    "updated-by": [{"type": "correction"}, {"type": "retraction"}],
    "score": 3}]}})";
  const auto candidates = read_search_answer(unrelated_entry().entry(), body, 0.0);
  ASSERT_TRUE(candidates.has_value()) << candidates.error().message;
  ASSERT_EQ(candidates->size(), 1u);
  const MetadataRecord& record = (*candidates)[0].record;
  EXPECT_EQ(record.title, "On <I>things</I> &amp; More");
  EXPECT_EQ(record.subtitle, "A &bogus; One");
  EXPECT_EQ(record.book_title, "Proc. of R&D");
  EXPECT_EQ(record.series, "Lecture Notes");
  EXPECT_EQ(record.authors, (std::vector<PersonName>{{"Smith & Co", "J. R.", std::nullopt},
                                                     {"Ann", std::nullopt, std::nullopt}}));
  EXPECT_EQ(record.publisher, "A & B");
  EXPECT_EQ(record.date, (PartialDate{"2020", std::nullopt, std::nullopt}));
  EXPECT_EQ(record.retracted, true);
}

// Whatever the body, a bad answer is an error, never a crash.
TEST(CrossrefAnswer, BadAnswersFailCleanly) {
  const char* bodies[] = {
      "",
      "garbage",
      "<!DOCTYPE html><html><body>Service Unavailable</body></html>",
      R"({"message": {"items": [{"type": "journal-article")",
      "null",
      "[]",
      R"({"message": null})",
      R"({"message": {"items": null}})",
      R"({"message": {"items": [null]}})",
      R"({"message": {"items": {}}})",
      R"({"message": {"items": [{"type": "journal-article", "title": ["T"]}]}})",
      R"({"message": {"items": [], "items": []}})",
  };
  for (const char* body : bodies) {
    SCOPED_TRACE(body);
    const auto candidates = read_search_answer(unrelated_entry().entry(), body, 0.0);
    ASSERT_FALSE(candidates.has_value());
    EXPECT_FALSE(candidates.error().message.empty());
  }
}

// Any prefix of a recorded answer, as a connection cut short delivers it, is
// refused with a message.
TEST(CrossrefAnswer, TruncatedAnswersFailCleanly) {
  CF_RECORDED_ANSWER(body, kWorks, "works-query-global-state-orcid-rows3.json");
  const std::string_view trimmed = trim_ascii(body);
  for (std::size_t cut = 0; cut + 1 < trimmed.size(); cut += 499) {
    SCOPED_TRACE(cut);
    EXPECT_FALSE(read_search_answer(unrelated_entry().entry(), trimmed.substr(0, cut), 0.0));
  }
}

}  // namespace
}  // namespace citeforge::sync::crossref

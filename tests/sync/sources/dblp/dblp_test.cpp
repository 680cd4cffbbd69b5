/*
 * Tests the DBLP source in two halves: search_request builds the query parameters from a BibTeX
 * entry, and read_search_answer turns a JSON body into candidates. Each candidate is a converted
 * MetadataRecord with a MatchKind decided against the given entry, and hits are filtered by a
 * minimum score. Bodies come from recorded answers loaded by CF_RECORDED_ANSWER, or are built
 * inline. The last table checks that malformed input gives an error with a message instead of
 * candidates.
 */
#include "sync/sources/dblp/dblp.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sync/sources/source_test_support.hpp"

namespace citeforge::sync::dblp {
namespace {

using testing::BibEntry;
using testing::kRecordedAnswers;
using testing::recorded_answer;

// The name handed to CF_RECORDED_ANSWER to pick this source's recorded answers.
constexpr const char* kSearch = "dblp";

// The search goes to /search/publ/api with q, format and h, in this order;
// an entry without title and authors sends an empty query.
TEST(DblpRequest, SendsTitleAndFamilyNames) {
  // The authors mix the "Family, Given" and "Given Family" forms. The expected query keeps only
  // the family names Wetzlmaier and Ramler, while the braces around GUI and the colon are dropped
  // from the title.
  const BibEntry bib(
      "@inproceedings{k, title = {Hybrid monkey testing: enhancing automated {GUI} tests},"
      " author = {Wetzlmaier, Thomas and Rudolf Ramler}}");
  // The result is compared with a SourceRequest directly, with no has_value check, so building a
  // DBLP request cannot fail.
  EXPECT_EQ(search_request(bib.entry()),
            (SourceRequest{SearchService::Dblp,
                           "search/publ/api",
                           {{"q",
                             "Hybrid monkey testing enhancing automated GUI tests Wetzlmaier "
                             "Ramler"},
                            {"format", "json"},
                            {"h", "2"}}}));
  // Without title or authors, q is still the first parameter, with an empty value.
  const BibEntry empty("@misc{k, year = 2020}");
  EXPECT_EQ(search_request(empty.entry()).query.front(),
            (std::pair<std::string, std::string>{"q", ""}));
}

// Today's answer: authors as {"@pid", "text"} objects, the score a string.
TEST(DblpAnswer, ReadsAuthorsWithPids) {
  // The recording holds a single hit whose score is "5".
  CF_RECORDED_ANSWER(body, kSearch, "publ-search-test-h1-2025-authors-with-pid.json");
  const BibEntry bib(
      "@inproceedings{k, title = {A Test Cost Reduction Method by Test Response and Test Vector "
      "Overlapping for Full-Scan Test Architecture}}");
  // The hit's title ends with a period that the entry's title lacks, yet the match is still
  // TitleMatch.
  const auto candidates = read_search_answer(bib.entry(), body, 0.0);
  ASSERT_TRUE(candidates.has_value()) << candidates.error().message;
  ASSERT_EQ(candidates->size(), 1u);
  EXPECT_EQ((*candidates)[0].match, MatchKind::TitleMatch);
  const MetadataRecord& hit = (*candidates)[0].record;
  EXPECT_EQ(hit.title,
            "A Test Cost Reduction Method by Test Response and Test Vector Overlapping for "
            "Full-Scan Test Architecture.");
  ASSERT_EQ(hit.authors.size(), 5u);
  EXPECT_EQ(hit.authors[0], (PersonName{"Shinogi", "Tsuyoshi", std::nullopt}));
  EXPECT_EQ(hit.entry_type, EntryType::InProceedings);
  EXPECT_EQ(hit.book_title, "Asian Test Symposium");
  EXPECT_EQ(hit.pages, "366-371");
  EXPECT_EQ(hit.date, (PartialDate{"2005", std::nullopt, std::nullopt}));
  EXPECT_EQ(hit.doi, "10.1109/ATS.2005.17");
  EXPECT_EQ(hit.urls, std::vector<std::string>{"https://doi.org/10.1109/ATS.2005.17"});
  // DBLP records leave source absent.
  EXPECT_EQ(hit.source, std::nullopt);
  // Score 5: below a minimum of 6 nothing is left.
  const auto filtered = read_search_answer(bib.entry(), body, 6.0);
  ASSERT_TRUE(filtered.has_value()) << filtered.error().message;
  EXPECT_TRUE(filtered->empty());
}

// The older answer: an author is a string or a list of strings; many hits
// have no DOI and theses no venue. All 30 hits are read.
TEST(DblpAnswer, ReadsAuthorsAsStringsAndMissingDoiOrVenue) {
  CF_RECORDED_ANSWER(body, kSearch, "publ-search-test-h30-2019-authors-as-strings.json");
  const BibEntry unrelated("@article{k, title = {Nothing like any of them}}");
  const auto all = read_search_answer(unrelated.entry(), body, 0.0);
  ASSERT_TRUE(all.has_value()) << all.error().message;
  ASSERT_EQ(all->size(), 30u);  // scores 5 and 4: ambiguous
  // No title matches the unrelated entry, so the first candidate is ambiguous.
  EXPECT_EQ((*all)[0].match, MatchKind::AmbiguousMatch);
  // Seven of the 30 hits carry no DOI.
  EXPECT_EQ(std::count_if(all->begin(), all->end(),
                          [](const Candidate& c) { return !c.record.doi.has_value(); }),
            7);

  const BibEntry thesis(
      "@phdthesis{k, title = {A complementary approach for testing system robustness based on "
      "passive testing and fault injection techniques}}");
  // The same body read against an entry whose title matches exactly one hit returns that hit
  // alone.
  const auto found = read_search_answer(thesis.entry(), body, 0.0);
  ASSERT_TRUE(found.has_value()) << found.error().message;
  ASSERT_EQ(found->size(), 1u);
  const MetadataRecord& book = (*found)[0].record;
  // The type comes from DBLP's answer ("Books and Theses" becomes Book), not from the entry's
  // @phdthesis. With no venue in the hit, series stays absent.
  EXPECT_EQ(book.entry_type, EntryType::Book);
  EXPECT_EQ(book.series, std::nullopt);
  EXPECT_EQ(book.doi, std::nullopt);
  EXPECT_EQ(book.authors, (std::vector<PersonName>{{"Bessayah", "Fayçal", std::nullopt}}));

  // Only the first hit scores 5.
  const auto best = read_search_answer(unrelated.entry(), body, 5.0);
  // Together with the minimum of 6 above, this shows that a score equal to the minimum is kept, so
  // the check is score >= minimum.
  ASSERT_TRUE(best.has_value()) << best.error().message;
  EXPECT_EQ(best->size(), 1u);
}

// Types and venues by the type table; an answer without hits is empty.
TEST(DblpAnswer, ConvertsTypesAndVenues) {
  // Builds a one-hit answer with score "7", padding title, venue and ee with spaces to show they
  // are trimmed.
  const auto answer = [](const char* type, const char* extra) {
    return std::string(R"({"result": {"hits": {"hit": [{"@score": "7", "info": {)") +
           R"("authors": {"author": {"text": "Ada Lovelace"}}, "title": " Notes. ", )" +
           R"("venue": " Lecture Notes in Computer Science ", "year": "1843", "type": ")" + type +
           R"(", "ee": " https://e.org/x ")" + extra + "}}]}}}";
  };
  const BibEntry bib("@misc{k, title = {Notes}}");
  const struct {
    const char* type;
    EntryType entry_type;
    const char* slot;  // where the venue goes
  } cases[] = {
      {"Journal Articles", EntryType::Article, "journal"},
      {"Conference and Workshop Papers", EntryType::InProceedings, "booktitle"},
      {"Parts in Books or Collections", EntryType::InCollection, "booktitle"},
      {"Books and Theses", EntryType::Book, "series"},
      {"Informal and Other Publications", EntryType::Unpublished, ""},
      {"Data and Artifacts", EntryType::Dataset, ""},
      {"Editorship", EntryType::Misc, ""},
  };
  // For each DBLP type, the trimmed venue must land in exactly the slot named in the table and
  // stay absent from the other two.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    const auto candidates = read_search_answer(bib.entry(), answer(c.type, ""), 0.0);
    ASSERT_TRUE(candidates.has_value()) << candidates.error().message;
    ASSERT_EQ(candidates->size(), 1u);
    const MetadataRecord& record = (*candidates)[0].record;
    EXPECT_EQ(record.entry_type, c.entry_type);
    const std::optional<std::string> venue = "Lecture Notes in Computer Science";
    EXPECT_EQ(record.journal_title, std::string(c.slot) == "journal" ? venue : std::nullopt);
    EXPECT_EQ(record.book_title, std::string(c.slot) == "booktitle" ? venue : std::nullopt);
    EXPECT_EQ(record.series, std::string(c.slot) == "series" ? venue : std::nullopt);
    // Surrounding spaces are trimmed, but the title's trailing period is kept.
    EXPECT_EQ(record.title, "Notes.");
    EXPECT_EQ(record.urls, std::vector<std::string>{"https://e.org/x"});
    // "Ada Lovelace" is split into given name Ada and family name Lovelace.
    EXPECT_EQ(record.authors, (std::vector<PersonName>{{"Lovelace", "Ada", std::nullopt}}));
  }
  // A score of 7 below a minimum of 10 gives an empty result, not an error.
  const auto low = read_search_answer(bib.entry(), answer("Journal Articles", ""), 10.0);
  ASSERT_TRUE(low.has_value());
  EXPECT_TRUE(low->empty());
  // A hits object with no hit member reads as no candidates.
  const auto none = read_search_answer(bib.entry(), R"({"result": {"hits": {"@total": "0"}}})", 0);
  ASSERT_TRUE(none.has_value()) << none.error().message;
  EXPECT_TRUE(none->empty());
}

// Whatever the body, a bad answer is an error, never a crash.
TEST(DblpAnswer, BadAnswersFailCleanly) {
  // Empty, HTML and truncated bodies, nulls at each level, a non-numeric score, a hit with only a
  // title, and an author given as a number must all fail.
  const char* bodies[] = {
      "",
      "<html><head><title>502 Bad Gateway</title></head></html>",
      R"({"result": {"hits": {"hit": [{"@score": "4", "info": {)",
      "null",
      R"({"result": null})",
      R"({"result": {"hits": null}})",
      R"({"result": {"hits": {"hit": [null]}}})",
      R"({"result": {"hits": {"hit": [{"@score": "high", "info": {}}]}}})",
      R"({"result": {"hits": {"hit": [{"@score": "4", "info": {"title": "T"}}]}}})",
      R"({"result": {"hits": {"hit": [{"@score": "4", "info": {"authors": {"author": 3},
          "title": "T", "year": "2000", "type": "x", "ee": "u"}}]}}})",
  };
  const BibEntry bib("@misc{k, title = {T}}");
  for (const char* body : bodies) {
    SCOPED_TRACE(body);
    const auto candidates = read_search_answer(bib.entry(), body, 0.0);
    ASSERT_FALSE(candidates.has_value());
    EXPECT_FALSE(candidates.error().message.empty());
  }
}

}  // namespace
}  // namespace citeforge::sync::dblp

/*
 * Tests the OpenAlex source. doi_request and title_request build /works filter queries, and
 * doi_from_crossref picks a DOI out of Crossref's candidates. read_title_answer and
 * read_doi_answer convert a results list into candidates. read_title_answer decides the match
 * against the entry's title, while read_doi_answer takes the MatchKind from its caller and, in
 * these tests, returns only the first work. Single-work recordings are wrapped into a results list
 * before reading.
 */
#include "sync/sources/openalex/openalex.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sync/sources/source_test_support.hpp"

namespace citeforge::sync::openalex {
namespace {

using testing::BibEntry;
using testing::kRecordedAnswers;
using testing::recorded_answer;

// The name handed to CF_RECORDED_ANSWER to pick this source's recorded answers.
constexpr const char* kWorks = "openalex";

// Both requests go to /works with filter, then per-page; the DOI is sent as
// given, the title cleaned.
TEST(OpenAlexRequest, FiltersByDoiOrTitle) {
  // The DOI keeps its upper-case S. A DOI request asks for one work per page, a title request for
  // two.
  EXPECT_EQ(doi_request("10.1038/S42256-024-00832-8"),
            (SourceRequest{SearchService::OpenAlex,
                           "works",
                           {{"filter", "doi:10.1038/S42256-024-00832-8"}, {"per-page", "1"}}}));
  // Cleaning turns the hyphen in "large-language" into a space and drops the colon.
  const BibEntry bib("@article{k, title = {Augmenting large-language models: chemistry}}");
  const auto by_title = title_request(bib.entry());
  ASSERT_TRUE(by_title.has_value()) << by_title.error().message;
  EXPECT_EQ(*by_title,
            (SourceRequest{SearchService::OpenAlex,
                           "works",
                           {{"filter", "title.search:Augmenting large language models chemistry"},
                            {"per-page", "2"}}}));
  // A missing title and a title of punctuation alone, which cleaning empties, both fail with the
  // same message.
  for (const char* bad : {"@article{k, author = {A}}", "@article{k, title = {?!}}"}) {
    SCOPED_TRACE(bad);
    const BibEntry entry(bad);
    const auto request = title_request(entry.entry());
    ASSERT_FALSE(request.has_value());
    EXPECT_EQ(request.error().message, "Not enough input data");
  }
}

// The DOI found by Crossref is used only when Crossref settled on one record
// that has a DOI.
TEST(OpenAlexRequest, TakesTheDoiOfASingleCrossrefCandidate) {
  MetadataRecord with_doi;
  with_doi.doi = "10.1/x";
  // Only a single candidate that carries a DOI yields it. A single one without a DOI, two
  // ambiguous ones (even with DOIs) and an empty list all give nothing.
  EXPECT_EQ(doi_from_crossref({{with_doi, MatchKind::TitleMatch}}), "10.1/x");
  EXPECT_EQ(doi_from_crossref({{MetadataRecord{}, MatchKind::TitleMatch}}), std::nullopt);
  EXPECT_EQ(doi_from_crossref(
                {{with_doi, MatchKind::AmbiguousMatch}, {with_doi, MatchKind::AmbiguousMatch}}),
            std::nullopt);
  EXPECT_EQ(doi_from_crossref({}), std::nullopt);
}

// A title search: the matching work wins by title; every member converted;
// the second work's `null`s read as absent.
TEST(OpenAlexAnswer, ReadsATitleSearch) {
  CF_RECORDED_ANSWER(body, kWorks,
                     "works-filter-title.search-augmenting-llms-chemistry-tools-2-results.json");
  const BibEntry bib(
      "@article{k, title = {Augmenting large language models with chemistry tools}}");
  // Unlike the DBLP reader, this one takes no minimum score.
  const auto candidates = read_title_answer(bib.entry(), body);
  ASSERT_TRUE(candidates.has_value()) << candidates.error().message;
  // Of the two works, only the one whose title matches the entry is returned.
  ASSERT_EQ(candidates->size(), 1u);
  EXPECT_EQ((*candidates)[0].match, MatchKind::TitleMatch);
  const MetadataRecord& work = (*candidates)[0].record;
  // The title comes back recased, for example "With" with a capital W.
  EXPECT_EQ(work.title, "Augmenting Large Language Models With Chemistry Tools");
  ASSERT_GE(work.authors.size(), 1u);
  EXPECT_EQ(work.authors[0], (PersonName{"Bran", "Andres M.", std::nullopt}));
  EXPECT_EQ(work.doi, "10.1038/s42256-024-00832-8");
  EXPECT_EQ(work.entry_type, EntryType::Article);
  EXPECT_EQ(work.journal_title, "Nature Machine Intelligence");
  EXPECT_EQ(work.publisher, "Nature Portfolio");
  EXPECT_EQ(work.issn, std::vector<std::string>{"2522-5839"});
  EXPECT_EQ(work.volume, "6");
  EXPECT_EQ(work.issue, "5");
  EXPECT_EQ(work.pages, "525-535");
  // The date parts stay strings with their leading zeros, "05" and "08".
  EXPECT_EQ(work.date, (PartialDate{"2024", "05", "08"}));
  EXPECT_EQ(work.source, "OpenAlex");
  EXPECT_EQ(work.retracted, std::nullopt);  // false is not carried

  // Scores 1878 and 1262 (not 1.5 times): both come back for an unrelated title.
  const BibEntry unrelated("@article{k, title = {Marine biology}}");
  const auto both = read_title_answer(unrelated.entry(), body);
  ASSERT_TRUE(both.has_value()) << both.error().message;
  ASSERT_EQ(both->size(), 2u);
  const MetadataRecord& preprint = (*both)[1].record;
  // The second work's type reads as Misc, and its null members leave volume, pages and journal
  // absent and issn empty.
  EXPECT_EQ(preprint.entry_type, EntryType::Misc);
  EXPECT_EQ(preprint.volume, std::nullopt);
  EXPECT_EQ(preprint.pages, std::nullopt);
  EXPECT_TRUE(preprint.issn.empty());
  EXPECT_EQ(preprint.journal_title, std::nullopt);
}

// Answers full of `null`: DOI, source, publisher and biblio absent; names
// in another script transliterated, accented Latin kept.
TEST(OpenAlexAnswer, ReadsNullsAsAbsent) {
  CF_RECORDED_ANSWER(body, kWorks, "works-sample5-doi-null.json");
  // Of the five works, only the first is returned, and it carries the MatchKind passed in.
  const auto candidates = read_doi_answer(body, MatchKind::DoiMatch);
  ASSERT_TRUE(candidates.has_value()) << candidates.error().message;
  ASSERT_EQ(candidates->size(), 1u);  // the first work only
  const MetadataRecord& first = (*candidates)[0].record;
  EXPECT_EQ((*candidates)[0].match, MatchKind::DoiMatch);
  EXPECT_EQ(first.doi, std::nullopt);
  EXPECT_EQ(first.publisher, std::nullopt);
  EXPECT_EQ(first.issue, "22");
  EXPECT_EQ(first.pages, "15-27");
  ASSERT_EQ(first.authors.size(), 2u);
  // Every author's family and given name is plain ASCII after transliteration.
  for (const PersonName& author : first.authors) {
    const std::string text = author.family + author.given.value_or("");
    EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) {
      return static_cast<unsigned char>(c) < 0x80;
    })) << text;
  }

  // Read by title against an unrelated entry, the same body gives all five works.
  const auto all = read_title_answer(BibEntry("@misc{k, title = {None of these}}").entry(), body);
  ASSERT_TRUE(all.has_value()) << all.error().message;
  ASSERT_EQ(all->size(), 5u);
  // The last word becomes the family name and the rest the given names, with accented Latin
  // letters kept as they are.
  EXPECT_EQ((*all)[4].record.authors,
            (std::vector<PersonName>{{"Norese", "Maria Franca", std::nullopt}}));
  EXPECT_EQ((*all)[3].record.authors,
            (std::vector<PersonName>{{"Adeodato", "João Maurício", std::nullopt}}));
}

// The single-work answers in the list envelope that the DOI filter returns:
// a source of `null` leaves venue and publisher absent.
TEST(OpenAlexAnswer, ReadsWorksWithoutSource) {
  const struct {
    const char* file;
    EntryType type;
    std::optional<std::string> pages;
  } cases[] = {
      {"work-by-doi-book-chapter-source-null-10.1007_978-3-662-46370-3_13.json", EntryType::InBook,
       "155-158"},
      {"work-by-doi-conference-paper-10.1145_3448016.3452841.json", EntryType::Misc, "1386-1399"},
      {"work-by-doi-dataset-10.2210_pdb4hhb_pdb.json", EntryType::Dataset, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // Each recording is a bare work object. The line below wraps it as the only member of results.
    CF_RECORDED_ANSWER(work, kWorks, c.file);
    auto json = parse_json(work);
    ASSERT_TRUE(json.has_value());
    const std::string body = Json{{"results", Json::array({*json})}}.dump();
    // TitleMatch is passed here to show that the match kind comes from the caller, not from the
    // answer.
    const auto candidates = read_doi_answer(body, MatchKind::TitleMatch);
    ASSERT_TRUE(candidates.has_value()) << candidates.error().message;
    ASSERT_EQ(candidates->size(), 1u);
    const MetadataRecord& record = (*candidates)[0].record;
    EXPECT_EQ(record.entry_type, c.type);
    EXPECT_EQ(record.pages, c.pages);
    EXPECT_EQ(record.book_title, std::nullopt);
    EXPECT_EQ(record.publisher, std::nullopt);
    ASSERT_EQ(record.urls.size(), 1u);
    EXPECT_EQ(record.urls[0], "https://doi.org/" + *record.doi);
  }
}

// Pages, retraction, an empty result list and the transliteration rule.
TEST(OpenAlexAnswer, ConvertsPagesRetractionAndNames) {
  // Builds a one-work results list with empty authorships plus the given members.
  const auto one = [](const char* members) {
    return std::string(R"({"results": [{"authorships": [], )") + members + "}]}";
  };
  // Returns a default MetadataRecord when reading fails or finds nothing, so the field checks
  // below fail instead of crashing.
  const auto record_of = [](const std::string& body) {
    auto candidates = read_doi_answer(body, MatchKind::DoiMatch);
    EXPECT_TRUE(candidates.has_value()) << candidates.error().message;
    return candidates && !candidates->empty() ? (*candidates)[0].record : MetadataRecord{};
  };
  // Equal first and last pages give "5", different ones give "5-9", and a null first page leaves
  // pages absent even when a last page is present.
  EXPECT_EQ(record_of(one(R"("biblio": {"first_page": "5", "last_page": "5"})")).pages, "5");
  EXPECT_EQ(record_of(one(R"("biblio": {"first_page": "5", "last_page": "9"})")).pages, "5-9");
  EXPECT_EQ(record_of(one(R"("biblio": {"first_page": null, "last_page": "9"})")).pages,
            std::nullopt);
  EXPECT_EQ(record_of(one(R"("is_retracted": true)")).retracted, true);
  // A null type leaves entry_type absent; the title here is blank.
  EXPECT_EQ(record_of(one(R"("type": null, "title": "  ")")).entry_type, std::nullopt);
  // "Ärger Ḗmile" becomes family Ḗmile and given Ärger, keeping accents. The Cyrillic name is
  // transliterated to Cajkovskij, Petr. A null display_name and a null author are both left out.
  const MetadataRecord named = record_of(
      R"({"results": [{"authorships": [{"author": {"display_name": "Ärger Ḗmile"}},
          {"author": {"display_name": "Пётр Чайковский"}}, {"author": {"display_name": null}},
          {"author": null}]}]})");
  EXPECT_EQ(named.authors, (std::vector<PersonName>{{"Ḗmile", "Ärger", std::nullopt},
                                                    {"Cajkovskij", "Petr", std::nullopt}}));
  // An empty results list is no candidates, not an error.
  const auto empty = read_doi_answer(R"({"results": []})", MatchKind::DoiMatch);
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->empty());
}

// Whatever the body, a bad answer is an error, never a crash.
TEST(OpenAlexAnswer, BadAnswersFailCleanly) {
  // Besides broken and truncated bodies, members of the wrong JSON type (a numeric title or name,
  // a string is_retracted or biblio) must fail instead of being skipped.
  const char* bodies[] = {
      "",
      "<html><body>Too Many Requests</body></html>",
      R"({"results": [{"title": "T", "authorships": [)",
      "null",
      R"({"results": null})",
      R"({"results": [null]})",
      R"({"results": [{"title": 5}]})",
      R"({"results": [{"authorships": [{"author": {"display_name": 7}}]}]})",
      R"({"results": [{"is_retracted": "yes"}]})",
      R"({"results": [{"biblio": "none"}]})",
  };
  const BibEntry bib("@misc{k, title = {T}}");
  for (const char* body : bodies) {
    SCOPED_TRACE(body);
    const auto by_title = read_title_answer(bib.entry(), body);
    ASSERT_FALSE(by_title.has_value());
    EXPECT_FALSE(by_title.error().message.empty());
    // The DOI reader must refuse each of these bodies as well.
    EXPECT_FALSE(read_doi_answer(body, MatchKind::DoiMatch).has_value());
  }
}

}  // namespace
}  // namespace citeforge::sync::openalex

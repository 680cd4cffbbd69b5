/*
 * Exercises the PubMed source against recorded E-utilities answers and hand-made bodies. It covers
 * building the esearch and esummary requests from a resolved entry, reading the first identifier
 * from a JSON search answer, and reading a classic XML summary into one labelled candidate. Tests
 * that need recordings skip through CF_RECORDED_ANSWER when the folder is absent. Error answers,
 * malformed bodies and truncated bodies must come back as an error with a non-empty message rather
 * than a value.
 */
#include "sync/sources/pubmed/pubmed.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sync/sources/source_test_support.hpp"

namespace citeforge::sync::pubmed {
namespace {

using testing::BibEntry;
using testing::kRecordedAnswers;
using testing::recorded_answer;

// Subfolder of the recorded answers that holds the E-utilities bodies; it is passed as the service
// argument of CF_RECORDED_ANSWER.
constexpr const char* kEutils = "pubmed";

// The search sends db, retmode, retmax and term in this order; the summary
// db and id, without retmode.
TEST(PubmedRequest, SearchesThenSummarises) {
  // The term keeps the title and only the family names: "Hambrick, Jr., G. W." contributes just
  // "Hambrick", so the suffix and the initials never reach the search.
  const BibEntry bib(
      "@article{k, title = {Zirconium granuloma following treatment of rhus dermatitis},"
      " author = {LoPresti, P. J. and Hambrick, Jr., G. W.}}");
  EXPECT_EQ(search_request(bib.entry()),
            (SourceRequest{SearchService::Pubmed,
                           "entrez/eutils/esearch.fcgi",
                           {{"db", "pubmed"},
                            {"retmode", "json"},
                            {"retmax", "1"},
                            {"term",
                             "Zirconium granuloma following treatment of rhus dermatitis "
                             "LoPresti Hambrick"}}}));
  // An entry with neither title nor authors still yields a full request; its term is empty and is
  // the last query parameter.
  const BibEntry empty("@article{k, year = 1965}");
  EXPECT_EQ(search_request(empty.entry()).query.back(),
            (std::pair<std::string, std::string>{"term", ""}));
  // The identifier is taken as text and passed unchanged as id.
  EXPECT_EQ(summary_request("11850928"), (SourceRequest{SearchService::Pubmed,
                                                        "entrez/eutils/esummary.fcgi",
                                                        {{"db", "pubmed"}, {"id", "11850928"}}}));
}

// The first identifier of a search answer; an error answer fails the
// source; a search that found nothing is no identifier.
TEST(PubmedSearchAnswer, ReadsRecordedAnswers) {
  // A non-null error means the read must fail with exactly that message; otherwise id is the
  // expected result, where nullopt would stand for an empty search.
  const struct {
    const char* file;
    std::optional<std::string> id;
    const char* error;
  } cases[] = {
      {"esearch-pubmed-author-ydenberg-2015.json", "26147656", nullptr},
      {"esearch-pubmed-cancer-usehistory-ncbi-sample-2012.json", "23175848", nullptr},
      {"esearch-nlmcatalog-phrasesnotfound-ncbi-sample-2012.json", "101595451", nullptr},
      {"esearch-error-invalid-db-ncbi-sample-2012.json", std::nullopt,
       "PubMed search failed: Invalid db name specified: fleegle"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // GTEST_SKIP inside the macro returns from the test body, so a missing folder skips every
    // remaining case, not just this one.
    CF_RECORDED_ANSWER(body, kEutils, c.file);
    const auto id = read_search_answer(body);
    if (c.error != nullptr) {
      // ASSERT stops the case here, so error() below is read only on a failed result.
      ASSERT_FALSE(id.has_value());
      EXPECT_EQ(id.error().message, c.error);
    } else {
      ASSERT_TRUE(id.has_value()) << id.error().message;
      EXPECT_EQ(*id, c.id);
    }
  }
}

// Shapes of search answers: no hits with or without a query translation is
// an empty search; missing members or garbage fail cleanly.
TEST(PubmedSearchAnswer, ReadsEmptySearchesAndRefusesBadOnes) {
  // Only the two zero-count answers succeed. A hit list without querytranslation, a numeric id, a
  // missing idlist or count, an ERROR member, a null result, and an empty, non-JSON or cut-off
  // body are all refused.
  const struct {
    const char* body;
    bool ok;
  } cases[] = {
      {R"({"esearchresult": {"count": "0", "retmax": "0", "retstart": "0", "idlist": [],
          "querytranslation": "x"}})",
       true},
      {R"({"esearchresult": {"count": "0", "retmax": "0", "retstart": "0", "idlist": []}})", true},
      {R"({"esearchresult": {"count": "1", "retmax": "1", "retstart": "0", "idlist": ["1"]}})",
       false},
      {R"({"esearchresult": {"count": "0", "retmax": "0", "retstart": "0"}})", false},
      {R"({"esearchresult": {"idlist": []}})", false},
      {R"({"esearchresult": {"ERROR": {"code": 3}}})", false},
      {R"({"esearchresult": null})", false},
      {R"({"esearchresult": {"count": "1", "retmax": "1", "retstart": "0", "idlist": [1],
          "querytranslation": "x"}})",
       false},
      {"", false},
      {"null", false},
      {"<html>Bad Gateway</html>", false},
      {R"({"esearchresult": {"count": "1", "idlist": ["1)", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    const auto id = read_search_answer(c.body);
    // error() is streamed only when the read failed, because the conditional reads it only then.
    ASSERT_EQ(id.has_value(), c.ok) << (id ? "" : id.error().message);
    if (id) {
      // Every successful read in this table is the empty search: a value that holds nullopt, which
      // is distinct from a failure.
      EXPECT_EQ(*id, std::nullopt);
    } else {
      EXPECT_FALSE(id.error().message.empty());
    }
  }
}

// The classic summary of two records: the first DocSum becomes the one
// candidate, "Family Initials" authors split, the document type declaration
// not followed.
TEST(PubmedSummaryAnswer, ReadsRecordedSummaries) {
  // Both recordings hold the same two-record summary, so each must yield the identical single
  // candidate.
  for (const char* file : {"esummary-classic-pubmed-11850928-11482001-recorded-2026.xml",
                           "esummary-classic-pubmed-11850928-11482001-recorded-2008.xml"}) {
    SCOPED_TRACE(file);
    CF_RECORDED_ANSWER(body, kEutils, file);
    const auto candidates = read_summary_answer(body);
    ASSERT_TRUE(candidates.has_value()) << candidates.error().message;
    // The second DocSum is not turned into a candidate, so exactly one is expected.
    ASSERT_EQ(candidates->size(), 1u);
    // The reader itself labels its candidate TitleMatch.
    EXPECT_EQ((*candidates)[0].match, MatchKind::TitleMatch);
    const MetadataRecord& record = (*candidates)[0].record;
    EXPECT_EQ(record.title, "Zirconium granuloma following treatment of rhus dermatitis.");
    // "LoPresti PJ" and "Hambrick GW Jr." are split into family name, initials and an optional
    // suffix.
    EXPECT_EQ(record.authors, (std::vector<PersonName>{{"LoPresti", "PJ", std::nullopt},
                                                       {"Hambrick", "GW", "Jr."}}));
    // The month comes back as two digits and the day stays unset.
    EXPECT_EQ(record.date, (PartialDate{"1965", "08", std::nullopt}));
    EXPECT_EQ(record.volume, "92");
    EXPECT_EQ(record.issue, "2");
    // Pages are kept as PubMed gives them; the abbreviated end page is not expanded.
    EXPECT_EQ(record.pages, "188-91");
    EXPECT_EQ(record.journal_title, "Archives of dermatology");
    // issn is a list; only its first element is checked here.
    EXPECT_EQ(record.issn.front(), "0003-987X");
    EXPECT_EQ(record.entry_type, EntryType::Article);
    EXPECT_EQ(record.source, "PubMed");
    EXPECT_EQ(record.doi, std::nullopt);
  }
}

// The item table on a small summary: dates, the ISSN list, empty items,
// later items winning, references decoded exactly once.
TEST(PubmedSummaryAnswer, AppliesItemsInOrder) {
  // Wraps item XML in a minimal answer with an XML declaration and a single DocSum.
  const auto summary = [](const std::string& items) {
    return "<?xml version=\"1.0\"?>\n<eSummaryResult><DocSum><Id>1</Id>" + items +
           "</DocSum></eSummaryResult>";
  };
  // Gives a default record when the read fails or does not yield exactly one candidate, so the
  // field checks fail visibly instead of indexing an empty list.
  const auto record_of = [&summary](const std::string& items) {
    auto candidates = read_summary_answer(summary(items));
    EXPECT_TRUE(candidates.has_value()) << candidates.error().message;
    return candidates && candidates->size() == 1 ? (*candidates)[0].record : MetadataRecord{};
  };
  const struct {
    const char* text;
    PartialDate date;
  } dates[] = {
      {"2019 Dec 24", {"2019", "12", "24"}}, {"2021 Spring", {"2021", {}, {}}},
      {"2020 Jan-Feb", {"2020", "01", {}}},  {"2018", {"2018", {}, {}}},
      {"2017 7 3", {"2017", "07", "3"}},     {" 2016  sept  1 x", {"2016", "09", "1"}},
  };
  // Months are read from names, abbreviations or numbers and padded to two digits; "Jan-Feb" takes
  // the first month. The day is kept as written, so "3" stays "3". A season gives the year only,
  // and extra spaces and trailing words are ignored.
  for (const auto& c : dates) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(
        record_of(std::string("<Item Name=\"PubDate\" Type=\"Date\">") + c.text + "</Item>").date,
        c.date);
  }
  // Items apply in document order. A later Title or AuthorList replaces the earlier one, an empty
  // ESSN is skipped, an empty Volume clears the earlier "3", an empty Author is dropped, and an
  // unknown item is ignored.
  const MetadataRecord record = record_of(
      R"(<Item Name="ISSN">1234-5678</Item><Item Name="ESSN"></Item><Item Name="ESSN">8765-4321</Item>
         <Item Name="Title">Old</Item><Item Name="Title">R&amp;D &amp;amp; &#233;t&#xE9;</Item>
         <Item Name="Volume">3</Item><Item Name="Volume"></Item><Item Name="PubDate"></Item>
         <Item Name="AuthorList"><Item Name="Author">Smith J</Item></Item>
         <Item Name="AuthorList"><Item Name="Author">Mantle D</Item><Item Name="Author"></Item>
           <Item Name="Author">Gok MA</Item></Item>
         <Item Name="DOI">10.1/x</Item><Item Name="Unknown">u</Item>)");
  EXPECT_EQ(record.issn, (std::vector<std::string>{"1234-5678", "8765-4321"}));
  // References are decoded once: "&amp;amp;" becomes the literal "&amp;", and both the decimal and
  // the hex reference become é.
  EXPECT_EQ(record.title, "R&D &amp; été");
  EXPECT_EQ(record.volume, std::nullopt);
  EXPECT_EQ(record.date, std::nullopt);
  EXPECT_EQ(record.authors,
            (std::vector<PersonName>{{"Mantle", "D", std::nullopt}, {"Gok", "MA", std::nullopt}}));
  EXPECT_EQ(record.doi, "10.1/x");
}

// Error answers, malformed XML and anything else that is not a summary fail
// the source with a message; nothing is fetched for the external DTD.
TEST(PubmedSummaryAnswer, RefusesErrorsAndGarbage) {
  // Recorded error answers are reported under the fixed prefix "PubMed summary failed: ".
  for (const char* file : {"esummary-classic-error-no-id.xml",
                           "esummary-classic-error-invalid-db-ncbi-sample-2012.xml"}) {
    SCOPED_TRACE(file);
    CF_RECORDED_ANSWER(body, kEutils, file);
    const auto candidates = read_summary_answer(body);
    ASSERT_FALSE(candidates.has_value());
    EXPECT_TRUE(candidates.error().message.starts_with("PubMed summary failed: "))
        << candidates.error().message;
  }
  // Each body must fail: empty, non-XML, HTML, a truncated item, a result with no DocSum, a JSON
  // search answer, and an entity that only the external DTD could define.
  const char* bodies[] = {
      "",
      "garbage",
      "<html><body><h1>404 Not Found</h1></body></html>",
      "<eSummaryResult><DocSum><Item Name=\"Title\">Trunc",
      "<eSummaryResult></eSummaryResult>",
      "{\"esearchresult\": null}",
      "<!DOCTYPE x SYSTEM \"http://127.0.0.1:9/x.dtd\"><eSummaryResult>&ext;</eSummaryResult>",
  };
  for (const char* body : bodies) {
    SCOPED_TRACE(body);
    const auto candidates = read_summary_answer(body);
    ASSERT_FALSE(candidates.has_value());
    EXPECT_FALSE(candidates.error().message.empty());
  }
}

// Any prefix of a recorded answer, as a connection cut short delivers it, is
// refused with a message.
TEST(PubmedAnswer, TruncatedAnswersFailCleanly) {
  {
    CF_RECORDED_ANSWER(body, kEutils, "esearch-pubmed-author-ydenberg-2015.json");
    // Every seventh prefix, from the empty body up to one byte short of the whole, must be
    // refused.
    for (std::size_t cut = 0; cut + 1 < body.size(); cut += 7) {
      SCOPED_TRACE(cut);
      EXPECT_FALSE(read_search_answer(body.substr(0, cut)).has_value());
    }
  }
  CF_RECORDED_ANSWER(body, kEutils, "esummary-classic-pubmed-11850928-11482001-recorded-2026.xml");
  // Cuts stop before the closing root tag, because a prefix that contains it could already be
  // well-formed.
  const std::size_t end = body.rfind("</eSummaryResult>");
  ASSERT_NE(end, std::string::npos);
  for (std::size_t cut = 0; cut < end; cut += 13) {
    SCOPED_TRACE(cut);
    EXPECT_FALSE(read_summary_answer(body.substr(0, cut)).has_value());
  }
}

}  // namespace
}  // namespace citeforge::sync::pubmed

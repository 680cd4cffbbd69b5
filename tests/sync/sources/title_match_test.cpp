/*
 * Tests the title-matching helpers: reducing titles to significant words, normalising query text,
 * in-order fuzzy word matching, choosing an entry's title, and building its title-and-authors
 * query. The second half covers candidate classification. Scored records go through a DOI test,
 * then a title test, then a pages test, then a score-lead test; the first test that passes fixes
 * the selection, and otherwise every candidate is returned as ambiguous. Entries are built from
 * .bib text through BibEntry, which must stay in place while its entry is used.
 */
#include "sync/sources/title_match.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sync/sources/source_test_support.hpp"

namespace citeforge::sync {
namespace {

using testing::BibEntry;
using Words = std::vector<std::string>;

// Significant words: lower-cased, split at anything not alphanumeric, stop
// words dropped.
TEST(TitleWords, KeepsTheWordsThatSaySomething) {
  // The possessive "s" survives as a word, so only stop words are dropped, not short fragments.
  // Non-ASCII letters are lower-cased too: É becomes é, while ß is kept.
  const struct {
    const char* text;
    Words words;
  } cases[] = {
      {"The Structure of Ordinary Water", {"structure", "ordinary", "water"}},
      {"Schrödinger's cat: a re-think", {"schrödinger", "s", "cat", "re", "think"}},
      {"ÉCOLE and Straße 2020", {"école", "straße", "2020"}},
      {"The Of", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(title_words(c.text), c.words);
  }
}

// Queries: punctuation becomes single spaces; the ends are not trimmed.
TEST(NormalizeQuery, TurnsPunctuationIntoSingleSpaces) {
  // Any run of punctuation and whitespace becomes one space; a run at either end still leaves one
  // space there.
  const struct {
    const char* text;
    const char* query;
  } cases[] = {
      {"Schrödinger's cat: a re-think", "Schrödinger s cat a re think"},
      {"  (Deep)   learning. ", " Deep learning "},
      {"a\t\nb", "a b"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(normalize_query(c.text), c.query);
  }
}

// Titles match when five sixths of the shorter word list occur in order in
// the longer one, words one edit apart counting as equal.
TEST(TitlesMatch, NeedsFiveSixthsInOrder) {
  // Five sixths of six words is 5, so five in-order hits pass and four fail.
  const Words six = {"w1", "w2", "w3", "w4", "w5", "w6"};
  // w1 to w5 appear in order among filler and the list is padded to twenty; w6 is absent, giving
  // five of six.
  Words twenty_with_five = {"x", "w1", "x", "w2", "x", "w3", "x", "w4", "w5", "x"};
  twenty_with_five.resize(20, "y");
  // Only w1 to w4 occur in order, padded to twenty words, giving four of six.
  Words twenty_with_four = {"w1", "x", "w2", "w3", "x", "w4"};
  twenty_with_four.resize(20, "y");
  // "müller" against "muller" counts as one edit, so distance is measured on characters rather
  // than UTF-8 bytes. In "candidate shorter" the two-word candidate is the shorter list and both
  // its words occur in order. An empty entry list matches nothing.
  const struct {
    const char* name;
    Words entry;
    Words candidate;
    bool match;
  } cases[] = {
      {"plural", {"neural", "network"}, {"neural", "networks"}, true},
      {"substitution", {"colour", "model"}, {"colous", "model"}, true},
      {"two edits", {"colour"}, {"colter", "extra"}, false},
      {"five of six among twenty", six, twenty_with_five, true},
      {"four of six among twenty", six, twenty_with_four, false},
      {"order counts", {"deep", "learning", "survey"}, {"survey", "deep", "learning"}, false},
      {"no significant words", {}, {"anything"}, false},
      {"candidate shorter", {"a1", "a2", "a3", "a4", "a5", "a6", "a7"}, {"a1", "a7"}, true},
      {"non-ASCII edit distance", {"müller"}, {"muller"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(titles_match(c.entry, c.candidate), c.match);
  }
}

// The title searched for: a chapter stands in for the title of a part of a
// book that names no book title; TeX and grouping braces are read.
TEST(EntryTitle, ReadsTitleOrChapter) {
  // chapter replaces title only for inbook, and for incollection without booktitle, whatever the
  // case of the type name. With booktitle, or in an article, title wins. No title and no chapter
  // gives nullopt.
  const struct {
    const char* bib;
    std::optional<std::string> title;
  } cases[] = {
      {"@article{k, title = {{B}ayesian {\\\"O}l}}", "Bayesian Öl"},
      {"@inbook{k, title = {Book}, chapter = {Chapter}}", "Chapter"},
      {"@InCollection{k, title = {Book}, chapter = {Chapter}}", "Chapter"},
      {"@incollection{k, title = {T}, booktitle = {B}, chapter = {C}}", "T"},
      {"@article{k, title = {T}, chapter = {C}}", "T"},
      {"@inbook{k, author = {A}}", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bib);
    const BibEntry bib(c.bib);
    EXPECT_EQ(entry_title(bib.entry()), c.title);
  }
}

// The search text of DBLP and PubMed: title, then family names, including
// names in BibLaTeX's extended format.
TEST(TitleAndAuthorsQuery, ReadsEveryNameForm) {
  // Extended names given as family=, given= and prefix= are read alongside the plain forms. With
  // useprefix=true the prefix "van der" precedes "Berg", and the title's full stop is dropped.
  const BibEntry bib(
      "@article{k, title = {Deep learning.}, author = {family=Hua, given=Linfu and "
      "LeCun, Yann and Geoffrey Hinton and given=Jan, prefix=van der, family=Berg, "
      "useprefix=true}}");
  EXPECT_EQ(title_and_authors_query(bib.entry()), "Deep learning Hua LeCun Hinton van der Berg");
  // No title and no authors give an empty query.
  const BibEntry empty("@misc{k, note = {n}}");
  EXPECT_EQ(title_and_authors_query(empty.entry()), "");
}

}  // namespace

// Lets gtest print a MatchResult in failure messages as its label followed by the selected
// indices, for example "ambiguous match [ 0 1 ]". It sits outside the anonymous namespace so that
// lookup on MatchResult finds it.
void PrintTo(const MatchResult& result, std::ostream* out) {
  *out << match_kind_label(result.kind) << " [";
  for (const std::size_t index : result.selected) *out << ' ' << index;
  *out << " ]";
}

namespace {

// Builds a candidate that sets only the fields the classifier tests; every other record field
// keeps its default.
ScoredRecord scored(std::optional<std::string> title, double score,
                    std::optional<std::string> doi = std::nullopt,
                    std::optional<std::string> pages = std::nullopt,
                    std::optional<std::string> publisher = std::nullopt) {
  ScoredRecord out;
  out.record.title = std::move(title);
  out.record.doi = std::move(doi);
  out.record.pages = std::move(pages);
  out.record.publisher = std::move(publisher);
  out.score = score;
  return out;
}

// The tests in order DOI, title, pages, score; else everything is ambiguous.
TEST(ClassifyCandidates, FirstPassingTestDecides) {
  // DOIs compare without regard to case or a doi.org prefix, and titles compare by significant
  // words, so a trailing full stop is ignored. Pages compare as ranges: entry "5" matches "5-5"
  // but not "5"; the en dash form does not match "12--20"; "e1234" matches nothing. A lead of 31
  // over 20 is enough but 30 over 20 is not. A copy published by JSTOR whose title repeats another
  // candidate's is set aside. A lone unmatched candidate is still ambiguous.
  const struct {
    const char* name;
    const char* bib;
    std::vector<ScoredRecord> candidates;
    MatchResult result;
  } cases[] = {
      {"DOI outranks an earlier title match",
       "@article{k, title = {Deep learning}, doi = {10.1038/NATURE14539}}",
       {scored("Deep Learning", 10), scored("Other", 1, "https://doi.org/10.1038/nature14539")},
       {MatchKind::DoiMatch, {1}}},
      {"title with trailing full stop",
       "@article{k, title = {Deep learning}}",
       {scored("Unrelated", 10), scored("Deep learning.", 1)},
       {MatchKind::TitleMatch, {1}}},
      {"single page",
       "@article{k, title = {Quantum chromodynamics}, pages = {5}}",
       {scored("Marine biology", 1, std::nullopt, "5"),
        scored("Ancient pottery", 1, std::nullopt, "5-5")},
       {MatchKind::PagesMatch, {1}}},
      {"double hyphen read as a range",
       "@article{k, pages = {12--20, 30}}",
       {scored("Marine biology", 1, std::nullopt, "12\u201320"),
        scored("Ancient pottery", 1, std::nullopt, "12-20")},
       {MatchKind::PagesMatch, {1}}},
      {"pages not a range",
       "@article{k, pages = {e1234}}",
       {scored("Marine biology", 1, std::nullopt, "e1234"), scored("Ancient pottery", 1)},
       {MatchKind::AmbiguousMatch, {0, 1}}},
      {"score 31 over 20",
       "@article{k, title = {Quantum chromodynamics}}",
       {scored("Marine biology", 31), scored("Ancient pottery", 20)},
       {MatchKind::ScoreMatch, {0}}},
      {"score 30 over 20 is ambiguous",
       "@article{k, title = {Quantum chromodynamics}}",
       {scored("Marine biology", 30), scored("Ancient pottery", 20)},
       {MatchKind::AmbiguousMatch, {0, 1}}},
      {"archive copy",
       "@article{k, title = {Quantum chromodynamics}}",
       {scored("On Things", 5), scored("ON THINGS", 5, std::nullopt, std::nullopt, "JSTOR")},
       {MatchKind::ScoreMatch, {0}}},
      {"single unmatched candidate",
       "@article{k, title = {Quantum chromodynamics}}",
       {scored("Marine biology", 100)},
       {MatchKind::AmbiguousMatch, {0}}},
      {"no candidates",
       "@article{k, title = {Quantum chromodynamics}}",
       {},
       {MatchKind::AmbiguousMatch, {}}},
      {"stop words only match nothing",
       "@article{k, title = {The Of}}",
       {scored("The Of", 1), scored("the of", 1)},
       {MatchKind::AmbiguousMatch, {0, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const BibEntry bib(c.bib);
    EXPECT_EQ(classify_candidates(bib.entry(), c.candidates), c.result);
  }
}

// The selected records come back labelled, in order.
TEST(ClassifiedCandidates, LabelsTheSelection) {
  // Scores 3 and 2 give no clear lead, so both records come back in input order, labelled
  // ambiguous.
  const BibEntry bib("@article{k, title = {Quantum chromodynamics}}");
  const CandidateList ambiguous = classified_candidates(
      bib.entry(), {scored("Marine biology", 3), scored("Ancient pottery", 2)});
  ASSERT_EQ(ambiguous.size(), 2u);
  EXPECT_EQ(ambiguous[0].record.title, "Marine biology");
  EXPECT_EQ(ambiguous[1].record.title, "Ancient pottery");
  EXPECT_EQ(ambiguous[1].match, MatchKind::AmbiguousMatch);
  // A title match, regardless of case, keeps only that candidate.
  const CandidateList chosen = classified_candidates(
      bib.entry(), {scored("Marine biology", 1), scored("Quantum Chromodynamics", 1)});
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0].record.title, "Quantum Chromodynamics");
  EXPECT_EQ(chosen[0].match, MatchKind::TitleMatch);
  EXPECT_EQ(match_kind_label(MatchKind::AmbiguousMatch), "ambiguous match");
}

}  // namespace
}  // namespace citeforge::sync

/*
 * Tests normalize_entry, which rewrites a GenericEntry in place according to a LintConfig and a
 * BibLaTeX flag. A helper wraps one text in a single-field entry, normalizes it and reads the text
 * back, so per-kind behaviour can be checked from tables of input and expected output. The
 * journal-pair and name tests build whole entries instead, because there normalization adds fields
 * or changes the author and editor lists rather than one field's text. Together the cases pin
 * which field kinds are rewritten, how LintConfig settings change the result, and which kinds come
 * back exactly as given.
 */
#include "sync/normalize.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace citeforge::sync {
namespace {

using Fields = std::vector<std::pair<FieldKey, std::string>>;

// One table row: the raw text handed to normalization and the exact text it must come back as.
struct Case {
  const char* input;
  const char* expected;
};

// Defaults to a default LintConfig and non-BibLaTeX mode; the entry starts with only this field,
// and the text of whatever field is first afterwards is returned.
std::string normalized(FieldKind kind, const char* text, const LintConfig& config = {},
                       bool biblatex = false) {
  GenericEntry entry;
  entry.fields.emplace_back(kind, text);
  normalize_entry(entry, config, biblatex);
  return entry.fields.front().second;
}

// Titles: eponym dashes where no letter or digit touches the name, ASCII for
// look-alikes, braces around words that need them, single blanks.
TEST(NormalizeEntry, BringsTitlesIntoHouseStyle) {
  // Runs of tildes shrink to a single tilde, while a newline with its surrounding blanks is kept
  // as it is.
  constexpr Case kCases[] = {
      // The capitals of an eponym are protected after the dash is set.
      {"Newton-Raphson methods", "{Newton--Raphson} methods"},
      {"Newton - Raphson", "{Newton--Raphson}"},
      {"Non-Newton-Raphsonian", "Non-{Newton}-Raphsonian"},
      {"It\u2019s 1\u20132", "It's 1--2"},
      {"An iPhone app for DNA analysis", "An {iPhone} app for {DNA} analysis"},
      {"Deep   learning", "Deep learning"},
      {"a~~b", "a~b"},
      {"a \n b", "a \n b"},
  };
  for (const Case& c : kCases) {
    // Labels any failure with the input text, so the failing row of the loop can be identified.
    SCOPED_TRACE(c.input);
    EXPECT_EQ(normalized(FieldKind::Title, c.input), c.expected);
  }
}

TEST(NormalizeEntry, TreatsEachFieldKind) {
  // Each of the three configs changes one setting from its default; rows given {} use the defaults
  // throughout.
  LintConfig dash;
  dash.page_range_separator = "-";
  LintConfig full;
  full.journal_abbreviation = NameStyle::Full;
  LintConfig without_state;
  without_state.location_style = LocationStyle::WithoutState;
  struct FieldCase {
    const char* name;
    FieldKind kind;
    const char* input;
    const char* expected;
    LintConfig config;
  };
  // Under defaults, a plain hyphen, a spaced hyphen and an en dash in pages all become "--", and
  // an eid-style value is left alone. Series and volume text comes back unchanged, including
  // repeated and surrounding blanks.
  const FieldCase cases[] = {
      {"pages hyphen", FieldKind::Pages, "12-19", "12--19", {}},
      {"pages spaced", FieldKind::Pages, "12 - 19", "12--19", {}},
      {"pages en dash", FieldKind::Pages, "12\u201319", "12--19", {}},
      {"pages eid", FieldKind::Pages, "e1234", "e1234", {}},
      {"pages already", FieldKind::Pages, "12--19", "12--19", {}},
      {"pages configured", FieldKind::Pages, "12--19", "12-19", dash},
      {"place known", FieldKind::Place, "Poznan", "Poznań, Poland", {}},
      {"place singapore", FieldKind::Place, "Singapore", "Singapore", {}},
      {"place with country", FieldKind::Place, "Lille, France", "Lille, France", {}},
      {"place without state", FieldKind::Place, "Poznan", "Poznan", without_state},
      {"journal abbreviated", FieldKind::JournalTitle, "2D Materials", "2D Mater.", {}},
      {"journal full", FieldKind::JournalTitle, "2D Mater.", "2D Materials", full},
      {"journal unknown",
       FieldKind::JournalTitle,
       "Journal  of  Nothing",
       "Journal of Nothing",
       {}},
      {"publisher", FieldKind::Publisher, "Springer-Verlag", "Springer", {}},
      {"publisher unknown", FieldKind::Publisher, "Tiny   Press", "Tiny Press", {}},
      {"doi", FieldKind::Doi, "DOI:10.1000/ABC", "10.1000/abc", {}},
      {"note", FieldKind::Note, "a   b", "a b", {}},
      {"abstract", FieldKind::Abstract, "a   b", "a b", {}},
      {"series untouched", FieldKind::Series, "a   b", "a   b", {}},
      {"volume untouched", FieldKind::Volume, " 12 ", " 12 ", {}},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(normalized(c.kind, c.input, c.config), c.expected);
  }
}

// BibLaTeX keeps the journal's full name and its abbreviation side by side.
TEST(NormalizeEntry, SettlesTheBibLaTeXJournalPair) {
  // In BibLaTeX mode an abbreviated journal title is expanded to its full name, and the
  // abbreviation is appended as a ShortJournal field after the existing fields.
  GenericEntry entry;
  entry.fields = {{FieldKind::JournalTitle, "2D Mater."}, {FieldKind::Volume, "1"}};
  normalize_entry(entry, LintConfig{}, true);
  EXPECT_EQ(entry.fields, (Fields{{FieldKind::JournalTitle, "2D Materials"},
                                  {FieldKind::Volume, "1"},
                                  {FieldKind::ShortJournal, "2D Mater."}}));

  // A lone ShortJournal field holding a full name is abbreviated, and no JournalTitle field is
  // created for it.
  entry.fields = {{FieldKind::ShortJournal, "2D Materials"}};
  normalize_entry(entry, LintConfig{}, true);
  EXPECT_EQ(entry.fields, (Fields{{FieldKind::ShortJournal, "2D Mater."}}));

  // A journal not known to the lookup gets no ShortJournal partner and keeps its title.
  entry.fields = {{FieldKind::JournalTitle, "Journal of Nothing"}};
  normalize_entry(entry, LintConfig{}, true);
  EXPECT_EQ(entry.fields, (Fields{{FieldKind::JournalTitle, "Journal of Nothing"}}));
}

TEST(NormalizeEntry, AbbreviatesGivenNamesOnlyWhenConfigured) {
  GenericEntry entry;
  entry.authors = {{"Smith", "John Paul", std::nullopt},
                   {"Picard", "Jean-Luc", "Jr."},
                   {"Tolkien", "J.R.", std::nullopt},
                   {"Doe", "(John)", std::nullopt},
                   {"Plato", std::nullopt, std::nullopt}};
  entry.editors = {{"Roe", "J. R.", std::nullopt}};
  // The copy shows that the default config leaves every given name exactly as it was.
  const GenericEntry original = entry;
  normalize_entry(entry, LintConfig{}, false);
  EXPECT_EQ(entry.authors, original.authors);

  LintConfig abbreviated;
  abbreviated.given_name_style = NameStyle::Abbreviated;
  // Given names become initials with periods, so "John Paul" becomes "J. P.". A hyphenated name
  // keeps its hyphen, "J.R." shrinks to "J.", parentheses are dropped, suffixes are kept and a
  // missing given name stays missing.
  normalize_entry(entry, abbreviated, false);
  EXPECT_EQ(entry.authors, (std::vector<PersonName>{{"Smith", "J. P.", std::nullopt},
                                                    {"Picard", "J.-L.", "Jr."},
                                                    {"Tolkien", "J.", std::nullopt},
                                                    {"Doe", "J.", std::nullopt},
                                                    {"Plato", std::nullopt, std::nullopt}}));
  // The editor's "J. R." is already in the abbreviated form and comes back unchanged.
  EXPECT_EQ(entry.editors, (std::vector<PersonName>{{"Roe", "J. R.", std::nullopt}}));
}

}  // namespace
}  // namespace citeforge::sync

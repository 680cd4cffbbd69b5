/*
 * Checks write_bibtex, which renders a GenericEntry as BibTeX: fields take BibTeX names, non-ASCII
 * text becomes TeX commands, dates shrink to at most one year and one month, and a missing key is
 * generated. WarningCapture collects the warnings of a single case. parse_raw reads the output
 * back to show that it still parses. kRandomKey dereferences to a pattern for RE2::FullMatch.
 */
#include "io/bibtex.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/warning.hpp"
#include "io/bib_parser.hpp"
#include "io/io_support.hpp"
#include "test_support.hpp"
#include "text/regex.hpp"

namespace citeforge {
namespace {

using testing::entry_of;
using testing::unchanged_order;

using testing::WarningCapture;

// Field names and value spellings of the BibTeX dialect (archivePrefix and
// primaryClass come out in the configured keyword case).
TEST(WriteBibtex, WritesBibtexNamesAndTexValues) {
  GenericEntry entry = entry_of(EntryType::Article, {{FieldKind::Authors, "raw text is not used"},
                                                     {FieldKind::Title, "Über Ångström – a “test”"},
                                                     {FieldKind::JournalTitle, "Phys. Rev."},
                                                     {FieldKind::ShortJournal, "PR"},
                                                     {FieldKind::Issue, "3"},
                                                     {FieldKind::ArchivePrefix, "arXiv"},
                                                     {FieldKind::ArchiveEprint, "2101.00001"},
                                                     {FieldKind::ArchivePrimaryClass, "hep-th"},
                                                     {FieldKind::Place, "Zürich"},
                                                     {FieldKind::Month, "may"},
                                                     {FieldKind::Eid, "e12"},
                                                     {FieldKind::Year, "2020"},
                                                     {FieldKey::unknown("custom"), "x & y"}});
  entry.authors = {{"Schrödinger", "Erwin", std::nullopt}, {"Doe", "John", "Jr."}};
  // Authors follow the "Last, Jr., First" form joined with "and". Accents become commands such as
  // {\"U} and {\AA}, the dash becomes "--" and curly quotes become `` and ''. ShortJournal is
  // dropped, eid is written as pages, the month stays a bare macro, and the unknown "custom" keeps
  // its name and an unescaped "&".
  EXPECT_EQ(write_bibtex(entry, unchanged_order()),
            "@article{k,\n"
            "  author = {Schr{\\\"o}dinger, Erwin and Doe, Jr., John},\n"
            "  title = {{\\\"U}ber {\\AA}ngstr{\\\"o}m -- a ``test''},\n"
            "  journal = {Phys. Rev.},\n"
            "  number = {3},\n"
            "  archiveprefix = {arXiv},\n"
            "  eprint = {2101.00001},\n"
            "  primaryclass = {hep-th},\n"
            "  address = {Z{\\\"u}rich},\n"
            "  month = may,\n"
            "  pages = {e12},\n"
            "  year = {2020},\n"
            "  custom = {x & y},\n"
            "}");
}

// The defaults: standard order, aligned, lower case; unknown type is misc.
TEST(WriteBibtex, UsesDefaultLayoutAndMiscForUnknownType) {
  GenericEntry entry =
      entry_of(std::nullopt, {{FieldKind::Doi, "10.1/x"}, {FieldKind::Title, "T"}});
  // Default order puts title before doi whatever the input order, and alignment pads "doi" to the
  // width of "title".
  EXPECT_EQ(write_bibtex(entry, FormatConfig{}),
            "@misc{k,\n  title = {T},\n  doi   = {10.1/x},\n}");
  EXPECT_EQ(write_bibtex(entry_of(std::nullopt, {}), FormatConfig{}), "@misc{k,\n}");
}

// Text read from RIS, CSL-JSON or a service can hold a brace without its
// partner; written as it is, it would end the value early or run on into the
// next entry. Such a brace is written as its TeX command.
TEST(WriteBibtex, WritesUnmatchedBracesSoThatTheEntryReadsBack) {
  const struct {
    const char* value;
    const char* written;
  } cases[] = {
      {"A {title} with } brace", "A {title} with \\textbraceright{} brace"},
      {"open { and {closed}", "open \\textbraceleft{} and {closed}"},
      {"}{", "\\textbraceright{}\\textbraceleft{}"},
      {"{fine {nested}}", "{fine {nested}}"},
  };
  // Only braces without a partner are replaced, so balanced groups such as "{fine {nested}}" still
  // group. Reading the output back must give exactly one entry.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const std::string written =
        write_bibtex(entry_of(std::nullopt, {{FieldKind::Note, c.value}}), FormatConfig{});
    EXPECT_EQ(written, std::string("@misc{k,\n  note = {") + c.written + "},\n}");
    auto raw = parse_raw(written);
    ASSERT_TRUE(raw.has_value()) << raw.error().message;
    EXPECT_EQ(raw->entries.size(), 1U);
  }
}

// Pages win over an eid, which is written as pages only when there are none.
TEST(WriteBibtex, EidIsPagesOnlyWithoutPages) {
  const GenericEntry both =
      entry_of(EntryType::Article, {{FieldKind::Eid, "e5"}, {FieldKind::Pages, "1--2"}});
  // The eid value "e5" is not written at all, because pages exist.
  EXPECT_EQ(write_bibtex(both, unchanged_order()), "@article{k,\n  pages = {1--2},\n}");
}

// Dates: year and month from the date field; one year at most.
TEST(WriteBibtex, WritesOneYearAndMonth) {
  struct Case {
    const char* name;
    std::vector<std::pair<FieldKey, std::string>> fields;
    std::optional<PartialDate> date;
    const char* body;
    const char* warning;
  };
  // A date's year is the only year and suppresses month fields, even when the date has no month. A
  // date month becomes a three-letter macro, "+12" gives dec, and an implausible month is dropped
  // with a warning. Without a dated year, year fields count and the last wins. A month field stays
  // bare only as a number or an abbreviation like "Mar", case kept; otherwise it is braced.
  const Case cases[] = {
      {"date with month",
       {{FieldKind::DatePublished, "2020-03-01"}},
       PartialDate{"2020", "03", "01"},
       "  year = {2020},\n  month = mar,\n",
       ""},
      {"implausible month is dropped with a warning",
       {{FieldKind::DatePublished, "2021-13-01"}},
       PartialDate{"2021", "13", "01"},
       "  year = {2021},\n",
       "Ignoring implausible month `13`\n"},
      {"month with plus sign",
       {{FieldKind::DatePublished, ""}},
       PartialDate{"2021", "+12", std::nullopt},
       "  year = {2021},\n  month = dec,\n",
       ""},
      {"date and year field: the date is the one year",
       {{FieldKind::Year, "2019"}, {FieldKind::DatePublished, "2020"}, {FieldKind::Month, "jun"}},
       PartialDate{"2020", std::nullopt, std::nullopt},
       "  year = {2020},\n",
       ""},
      {"date without year: year and month fields count, the last one wins",
       {{FieldKind::Year, "2018"}, {FieldKind::DatePublished, ""}, {FieldKind::Year, "2019"}},
       PartialDate{std::nullopt, "Spring", std::nullopt},
       "  year = {2019},\n",
       "Ignoring implausible month `Spring`\n"},
      {"date month without year beats a month field",
       {{FieldKind::Month, "jun"}, {FieldKind::DatePublished, ""}},
       PartialDate{std::nullopt, "7", std::nullopt},
       "  month = jul,\n",
       ""},
      {"month values that are no bare word are braced",
       {{FieldKind::Month, "September 22 - 26"}},
       std::nullopt,
       "  month = {September 22 - 26},\n",
       ""},
      {"an empty month is braced", {{FieldKind::Month, ""}}, std::nullopt, "  month = {},\n", ""},
      {"a numeric month stays bare", {{FieldKind::Month, "7"}}, std::nullopt, "  month = 7,\n", ""},
      {"a month name stays bare",
       {{FieldKind::Month, "Mar"}},
       std::nullopt,
       "  month = Mar,\n",
       ""},
      {"another word is braced, never an undefined abbreviation",
       {{FieldKind::Month, "March"}},
       std::nullopt,
       "  month = {March},\n",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GenericEntry entry = entry_of(EntryType::Misc, c.fields);
    entry.date = c.date;
    // Made anew on each pass, so every case compares only its own warnings.
    WarningCapture warnings;
    EXPECT_EQ(write_bibtex(entry, unchanged_order()), std::string("@misc{k,\n") + c.body + "}");
    EXPECT_EQ(warnings.text(), c.warning);
  }
}

// Names are written once, even when the source repeated the field.
TEST(WriteBibtex, WritesNamesOnce) {
  GenericEntry entry =
      entry_of(EntryType::Book,
               {{FieldKind::Authors, "A"}, {FieldKind::Editors, "E"}, {FieldKind::Authors, "B"}});
  entry.authors = {{"B", std::nullopt, std::nullopt}};
  // Both Authors fields carry raw text that is ignored; the names from entry.authors are written
  // once. The Editors field's text "E" produces no line either.
  EXPECT_EQ(write_bibtex(entry, unchanged_order()), "@book{k,\n  author = {B},\n}");
}

// Without a key the writer makes one from the first author and the year; a
// key never holds characters that would break the entry.
TEST(WriteBibtex, GeneratesMissingKey) {
  // Here the third argument of entry_of leaves the key unset, so the key is made from the family
  // name in lower case and the year: smith2020.
  GenericEntry entry = entry_of(EntryType::Article, {{FieldKind::Year, "2020"}}, std::nullopt);
  entry.authors = {{"Smith", "Jane", std::nullopt}};
  EXPECT_TRUE(write_bibtex(entry, unchanged_order()).starts_with("@article{smith2020,\n"));

  entry.fields = {{FieldKind::Year, "in press"}};
  // The space in "in press" becomes "_", giving smithin_press.
  EXPECT_TRUE(write_bibtex(entry, unchanged_order()).starts_with("@article{smithin_press,\n"));
  entry.key = "a b,c{d}";
  // A given key is cleaned too: the space, the comma and both braces each become "_", so "a
  // b,c{d}" becomes a_b_c_d_.
  EXPECT_TRUE(write_bibtex(entry, unchanged_order()).starts_with("@article{a_b_c_d_,\n"));

  // With neither author nor year, the key is "key" followed by eight lower-case hex digits that
  // vary, so it is matched by pattern.
  const std::string anonymous =
      write_bibtex(entry_of(EntryType::Misc, {}, std::nullopt), FormatConfig{});
  static const Regex kRandomKey(R"(@misc\{key[0-9a-f]{8},\n\})");
  EXPECT_TRUE(RE2::FullMatch(anonymous, *kRandomKey)) << anonymous;
}

// Every entry type gets its BibTeX name.
TEST(WriteBibtex, WritesBibtexTypeNames) {
  // Types without a BibTeX counterpart, such as Dataset and Online, fall back to misc, while
  // Thesis is written as phdthesis.
  const std::pair<EntryType, const char*> cases[] = {
      {EntryType::Dataset, "misc"},
      {EntryType::Thesis, "phdthesis"},
      {EntryType::MastersThesis, "mastersthesis"},
      {EntryType::TechReport, "techreport"},
      {EntryType::Online, "misc"},
      {EntryType::InCollection, "incollection"},
  };
  for (const auto& [type, name] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(write_bibtex(entry_of(type, {}), FormatConfig{}), std::string("@") + name + "{k,\n}");
  }
}

}  // namespace
}  // namespace citeforge

/*
 * Checks write_biblatex, which renders a GenericEntry as BibLaTeX text, and
 * normalize_biblatex_month. Entries come from entry_of with the key "k" unless one is set.
 * unchanged_order() yields a configuration that writes fields in their given order without
 * aligning "=", while FormatConfig{} gives the default layout. The date cases show how a parsed
 * PartialDate and the year and month fields combine into one date field.
 */
#include "io/biblatex.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "io/io_support.hpp"

namespace citeforge {
namespace {

using testing::entry_of;
using testing::unchanged_order;

// The default layout of an article, values kept in Unicode.
TEST(WriteBiblatex, WritesDefaultLayoutInUnicode) {
  // The Authors field only marks a place: its empty text is not written, and the names come from
  // entry.authors.
  GenericEntry entry =
      entry_of(EntryType::Article,
               {{FieldKind::JournalTitle, "Journal of Applied Physics"}, {FieldKind::Authors, ""}});
  entry.key = "example2024";
  entry.authors = {{"Schrödinger", "Erwin", std::nullopt}};
  // The default layout aligns "=" to the longest name, "journaltitle" (12 letters), so "author"
  // gets seven spaces. The letter ö stays as it is, where the BibTeX writer escapes it.
  EXPECT_EQ(write_biblatex(entry, FormatConfig{}),
            "@article{example2024,\n"
            "  author       = {Schrödinger, Erwin},\n"
            "  journaltitle = {Journal of Applied Physics},\n"
            "}");
}

// BibLaTeX field and type names.
TEST(WriteBiblatex, WritesBiblatexNames) {
  const GenericEntry entry =
      entry_of(EntryType::TechReport, {{FieldKind::ShortJournal, "J"},
                                       {FieldKind::ArchivePrefix, "arXiv"},
                                       {FieldKind::ArchivePrimaryClass, "cs.DL"},
                                       {FieldKind::Eid, "e1"},
                                       {FieldKind::Pages, "1–2"},
                                       {FieldKind::Place, "Zürich"},
                                       {FieldKind::Issue, "4"}});
  // ArchivePrefix becomes eprinttype, ArchivePrimaryClass becomes eprintclass, Place becomes
  // location, Issue becomes number, and TechReport is written as report; the en dash in pages is
  // kept.
  EXPECT_EQ(write_biblatex(entry, unchanged_order()),
            "@report{k,\n  shortjournal = {J},\n  eprinttype = {arXiv},\n  eprintclass = {cs.DL},\n"
            "  eid = {e1},\n  pages = {1–2},\n  location = {Zürich},\n  number = {4},\n}");
  // PhdThesis is written as thesis, and an entry without a type is written as misc.
  EXPECT_TRUE(
      write_biblatex(entry_of(EntryType::PhdThesis, {}), FormatConfig{}).starts_with("@thesis{"));
  EXPECT_TRUE(write_biblatex(entry_of(std::nullopt, {}), FormatConfig{}).starts_with("@misc{"));
}

// The date field: in place from the parsed date, or from year and month
// fields after all others; never two.
TEST(WriteBiblatex, WritesOneDate) {
  struct Case {
    const char* name;
    std::vector<std::pair<FieldKey, std::string>> fields;
    std::optional<PartialDate> date;
    const char* body;
  };
  // Worked example: PartialDate{"2020","3","7"} becomes 2020-03-07 wherever the DatePublished
  // field stands. Without a dated year, the last year field and the last month field give a date
  // written after all other fields; a last month that is not valid drops the month. A month that
  // is not a number stays as stored, and a day that is not a number is dropped, as is any day when
  // the month is missing.
  const Case cases[] = {
      {"year and month name",
       {{FieldKind::Year, "2020"}, {FieldKind::Month, "May"}, {FieldKind::Title, "T"}},
       std::nullopt,
       "  title = {T},\n  date = {2020-05},\n"},
      {"unrecognised month",
       {{FieldKind::Year, "2020"}, {FieldKind::Month, "Spring"}},
       std::nullopt,
       "  date = {2020},\n"},
      {"numeric month with blanks",
       {{FieldKind::Month, " 7 "}, {FieldKind::Year, "2020"}},
       std::nullopt,
       "  date = {2020-07},\n"},
      {"a later year replaces an earlier one; a later bad month forgets the good one",
       {{FieldKind::Year, "2019"},
        {FieldKind::Month, "jan"},
        {FieldKind::Year, "2020"},
        {FieldKind::Month, "13"}},
       std::nullopt,
       "  date = {2020},\n"},
      {"date in place with zero-padded month and day",
       {{FieldKind::Title, "T"}, {FieldKind::DatePublished, ""}, {FieldKind::Note, "n"}},
       PartialDate{"2020", "3", "7"},
       "  title = {T},\n  date = {2020-03-07},\n  note = {n},\n"},
      {"month that is no number stays as stored",
       {{FieldKind::DatePublished, ""}},
       PartialDate{"2020", "Spring", "1"},
       "  date = {2020-Spring-01},\n"},
      {"day that is no number is left out",
       {{FieldKind::DatePublished, ""}},
       PartialDate{"2020", "03", "x"},
       "  date = {2020-03},\n"},
      {"year only",
       {{FieldKind::DatePublished, ""}},
       PartialDate{"2020", std::nullopt, "1"},
       "  date = {2020},\n"},
      {"date and year field: the date wins",
       {{FieldKind::Year, "2019"}, {FieldKind::Month, "feb"}, {FieldKind::DatePublished, ""}},
       PartialDate{"2020", "05", std::nullopt},
       "  date = {2020-05},\n"},
      {"date without year gives way to the year field",
       {{FieldKind::DatePublished, ""}, {FieldKind::Year, "2019"}},
       PartialDate{std::nullopt, "05", std::nullopt},
       "  date = {2019},\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GenericEntry entry = entry_of(EntryType::Misc, c.fields);
    entry.date = c.date;
    EXPECT_EQ(write_biblatex(entry, unchanged_order()), std::string("@misc{k,\n") + c.body + "}");
  }
}

// Month normalisation: numbers 1-12 and English month names.
TEST(NormalizeBiblatexMonth, AcceptsNumbersAndNames) {
  // Whitespace is trimmed, and "+" and leading zeros are accepted ("007" gives 07). English names
  // match in full or as abbreviations, with any case and a period ("Sept."). 0, 13, negative
  // numbers, two-letter prefixes and non-English names give no month.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"5", "05"},          {"+12", "12"},
      {"007", "07"},        {" May ", "05"},
      {"september", "09"},  {"Sept.", "09"},
      {"DEC", "12"},        {"0", std::nullopt},
      {"13", std::nullopt}, {"Spring", std::nullopt},
      {"", std::nullopt},   {"ja", std::nullopt},
      {"-3", std::nullopt}, {"Mär", std::nullopt},
  };
  for (const auto& [input, expected] : cases) {
    SCOPED_TRACE(input);
    EXPECT_EQ(normalize_biblatex_month(input), expected);
  }
}

}  // namespace
}  // namespace citeforge

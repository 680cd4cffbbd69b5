/*
 * Tests the RIS reader parse_ris and the RIS writer write_ris_entry. Reading tests feed RIS text
 * and check each GenericEntry's type, key, people, date and ordered field list, and compare the
 * captured warnings as exact text. Writing tests build a GenericEntry by hand and compare the
 * exact record. Several tests read written text back, through parse_ris or through write_bibtex
 * and parse_raw, to check that a round trip keeps the entry.
 */
#include "io/ris.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/warning.hpp"
#include "io/bib_parser.hpp"
#include "io/bibtex.hpp"
#include "test_support.hpp"

namespace citeforge {
namespace {

namespace fs = std::filesystem;

using testing::WarningCapture;

using Fields = std::vector<std::pair<FieldKey, std::string>>;

// ---------------------------------------------------------------------------
// Reading

TEST(ParseRis, ReadsARecord) {
  // Collects the warnings given while it exists, so that text() can be compared with what the
  // reader reports.
  WarningCapture warnings;
  // The blank "AU" line adds no author. The braced accent in the second author is read as "ö". The
  // trailing space of TI is kept. Each SN value is sorted by its shape, the 8-digit one into ISSN
  // and the other two into ISBN. Each KW gives its own field.
  const auto entries = parse_ris(
      "TY  - JOUR\n"
      "AU  - Curie, Marie\n"
      "AU  - Schr{\\\"o}dinger, Erwin\n"
      "AU  -  \n"
      "A2  - Doe, John, Jr.\n"
      "TI  - On things \n"
      "JO  - Nature\n"
      "VL  - 12\n"
      "IS  - 3\n"
      "SP  - 12\n"
      "EP  - 19\n"
      "PY  - 2020\n"
      "DO  - 10.1/x\n"
      "SN  - 0028-0836\n"
      "SN  - 978-3-16-148410-0\n"
      "SN  - 0-306-40615-2\n"
      "KW  - a\n"
      "KW  - b\n"
      "UR  - http://x-y\n"
      "ER  - \n");
  ASSERT_EQ(entries.size(), 1u);
  const GenericEntry& e = entries[0];
  EXPECT_EQ(e.entry_type, EntryType::Article);
  // No ID tag is present, so the entry has no key.
  EXPECT_FALSE(e.key.has_value());
  EXPECT_EQ(e.authors, (std::vector<PersonName>{{"Curie", "Marie", std::nullopt},
                                                {"Schrödinger", "Erwin", std::nullopt}}));
  EXPECT_EQ(e.editors, (std::vector<PersonName>{{"Doe", "John", "Jr."}}));
  EXPECT_EQ(e.date, (PartialDate{"2020", std::nullopt, std::nullopt}));
  // Authors, editors and the date appear as empty marker fields where their first tag came, and
  // their values live in authors, editors and date. SP and EP are joined into one Pages field,
  // which comes last even though both tags came before PY.
  const Fields fields = {{FieldKind::Authors, ""},
                         {FieldKind::Editors, ""},
                         {FieldKind::DatePublished, ""},
                         {FieldKind::Title, "On things "},
                         {FieldKind::JournalTitle, "Nature"},
                         {FieldKind::Volume, "12"},
                         {FieldKind::Issue, "3"},
                         {FieldKind::Doi, "10.1/x"},
                         {FieldKind::Issn, "0028-0836"},
                         {FieldKind::Isbn, "978-3-16-148410-0"},
                         {FieldKind::Isbn, "0-306-40615-2"},
                         {FieldKind::Keywords, "a"},
                         {FieldKind::Keywords, "b"},
                         {FieldKind::Url, "http://x-y"},
                         {FieldKind::Pages, "12-19"}};
  EXPECT_EQ(e.fields, fields);
  EXPECT_EQ(warnings.text(), "");
}

// The container title follows the type read so far.
TEST(ParseRis, PlacesContainerTitleByType) {
  // Each case gives the input, the expected type and the field kind the container title lands in.
  // In the second case JO comes before any TY, so no journal is known yet and it becomes
  // BookTitle. EBOOK reads as Book, and "ER  -" with no trailing space still ends the record.
  const std::tuple<const char*, std::optional<EntryType>, FieldKind> cases[] = {
      {"TY  - JOUR\nJO  - C\nER  -\n", EntryType::Article, FieldKind::JournalTitle},
      {"JO  - C\nTY  - JOUR\nER  -\n", EntryType::Article, FieldKind::BookTitle},
      {"TY  - BOOK\nT2  - C\nER  -\n", EntryType::Book, FieldKind::Series},
      {"TY  - CONF\nBT  - C\nER  -\n", EntryType::InProceedings, FieldKind::BookTitle},
      {"TY  - CHAP\nJF  - C\nER  -\n", EntryType::InBook, FieldKind::BookTitle},
      {"TY  - EBOOK\nT3  - C\nER  -\n", EntryType::Book, FieldKind::Series},
  };
  for (const auto& [text, type, kind] : cases) {
    SCOPED_TRACE(text);
    const auto entries = parse_ris(text);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].entry_type, type);
    EXPECT_EQ(entries[0].fields, (Fields{{kind, "C"}}));
  }
}

// Dates, pages and serial numbers, with the warnings they give.
TEST(ParseRis, ReadsDatesPagesAndSerialNumbers) {
  struct Case {
    const char* name;
    const char* body;
    std::optional<PartialDate> date;
    Fields fields;
    const char* warnings;
  };
  // DA is split at slashes into year, month and day. A month name inside a slashed date becomes
  // two digits ("May" gives "05"), but a DA without a slash is taken whole as the month ("March"
  // stays "March"). In "two years" PY and Y1 agree on 2019 and give no warning; only the later
  // 2020 overrides, and it warns once. SP works the same way: a repeated equal value is silent,
  // the differing third one warns, and the last value wins. An EP alone gives "-9". An
  // unrecognized SN is dropped with a warning.
  const Case cases[] = {
      {"DA with slashes",
       "DA  - 2020/03/15",
       PartialDate{"2020", "03", "15"},
       {{FieldKind::DatePublished, ""}},
       ""},
      {"DA month name and empty day",
       "DA  - 2019/May/",
       PartialDate{"2019", "05", std::nullopt},
       {{FieldKind::DatePublished, ""}},
       ""},
      {"DA with empty parts",
       "DA  - 2019//",
       PartialDate{"2019", std::nullopt, std::nullopt},
       {{FieldKind::DatePublished, ""}},
       ""},
      {"DA without slash is a month",
       "DA  - 2020",
       PartialDate{std::nullopt, "2020", std::nullopt},
       {{FieldKind::DatePublished, ""}},
       ""},
      {"PY then DA month",
       "PY  - 2020\nDA  - March",
       PartialDate{"2020", "March", std::nullopt},
       {{FieldKind::DatePublished, ""}},
       ""},
      {"two months",
       "DA  - 2020/03\nDA  - May",
       PartialDate{"2020", "May", std::nullopt},
       {{FieldKind::DatePublished, ""}},
       "RIS.loads(): Overriding month value\n"},
      {"two years",
       "PY  - 2019\nY1  - 2019\nPY  - 2020",
       PartialDate{"2020", std::nullopt, std::nullopt},
       {{FieldKind::DatePublished, ""}},
       "RIS.loads(): Overriding year value\n"},
      {"only end page", "EP  - 9", std::nullopt, {{FieldKind::Pages, "-9"}}, ""},
      {"two start pages",
       "SP  - 1\nSP  - 1\nSP  - 2",
       std::nullopt,
       {{FieldKind::Pages, "2"}},
       "RIS.loads(): Entry has multiple different values for SP.\n"},
      {"odd serial number",
       "SN  - abc",
       std::nullopt,
       {},
       "Warning: ignoring unrecognized RIS serial number \"abc\"\n"},
      {"ISSN with X and blanks kept",
       "SN  - 1234-567X ",
       std::nullopt,
       {{FieldKind::Issn, "1234-567X "}},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WarningCapture warnings;
    // Every body is closed with an ER line, so each case reads as exactly one record.
    const auto entries = parse_ris(std::string(c.body) + "\nER  - \n");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].date, c.date);
    EXPECT_EQ(entries[0].fields, c.fields);
    EXPECT_EQ(warnings.text(), c.warnings);
  }
}

// Problems of the text itself are warnings; reading goes on. The lines are
// read first, then the records, so line warnings come first.
TEST(ParseRis, WarnsAndGoesOn) {
  WarningCapture warnings;
  // The leading ER closes an empty record, entry 0, which has no type and no fields. The blank
  // line gives no warning. Each bad line is reported with its number and its first ten characters:
  // "Ängström ü" is ten characters but more bytes, so the cut counts characters. The ER with text
  // still ends a record. The unclosed last record is kept with a warning. The record warnings
  // follow: XYZ becomes Misc, and the ZZ tag is dropped.
  const auto entries = parse_ris(
      "ER  - \n"
      "TY  - XYZ\n"
      "this is not a RIS line at all\n"
      "   \n"
      "ZZ  - unknown tag\n"
      "Ängström über alles\n"
      "ER  - trailing\n"
      "TY  - BOOK\n"
      "TI  - Last");
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_TRUE(entries[0].fields.empty());
  EXPECT_FALSE(entries[0].entry_type.has_value());
  EXPECT_EQ(entries[1].entry_type, EntryType::Misc);
  EXPECT_EQ(entries[2].entry_type, EntryType::Book);
  EXPECT_EQ(entries[2].field(FieldKind::Title), "Last");
  EXPECT_EQ(warnings.text(),
            "Warning: Failed to parse RIS line 3 (this is no...)\n"
            "Warning: Failed to parse RIS line 6 (Ängström ü...)\n"
            "Warning: RIS entry end tag (ER) on line 7 had content: \"trailing\"\n"
            "Warning: Final RIS entry missing 'ER' tag. Appending partial entry.\n"
            "Warning: unknown RIS type XYZ, treating as generic (GEN)\n"
            "Warning: ignoring unknown RIS tag ZZ\n");
}

// Line ends of carriage return and line feed, and a byte-order mark.
TEST(ParseRis, DropsCarriageReturnsAndByteOrderMark) {
  WarningCapture warnings;
  // The three leading bytes are the byte-order mark. A carriage return before each line feed is
  // dropped, so the first tag still reads as TY and the title has no trailing "\r".
  const auto entries = parse_ris("\xEF\xBB\xBFTY  - JOUR\r\nTI  - Title\r\nER  - \r\n");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].entry_type, EntryType::Article);
  EXPECT_EQ(entries[0].field(FieldKind::Title), "Title");
  EXPECT_EQ(warnings.text(), "");
}

// RIS written by bibutils for two corpus files: one entry per .bib entry,
// with what bibutils puts in.
TEST(ParseRis, ReadsRisWrittenByBibutils) {
  // The fixtures sit under the source tree named by CITEFORGE_SOURCE_DIR and are read whole with
  // read_text.
  const fs::path dir = fs::path(CITEFORGE_SOURCE_DIR) / "tests" / "fixtures" / "ris";
  WarningCapture warnings;
  const auto castro = parse_ris(read_text(dir / "bibutils-castro-joss-paper.ris"));
  ASSERT_EQ(castro.size(), 18u);
  const GenericEntry& first = castro[0];
  EXPECT_EQ(first.entry_type, EntryType::Article);
  EXPECT_EQ(first.field(FieldKind::Title),
            "MAESTROeX: A Massively Parallel Low Mach Number Astrophysical Solver");
  EXPECT_EQ(first.field(FieldKind::JournalTitle),
            "accepted for publication in The Astrophysical Journal");
  EXPECT_EQ(first.field(FieldKind::Doi), "10.3847/1538-4357/ab4f75");
  EXPECT_EQ(first.field(FieldKind::Volume), "887");
  EXPECT_EQ(first.field(FieldKind::Pages), "212");
  EXPECT_EQ(first.date, (PartialDate{"2019", std::nullopt, std::nullopt}));
  ASSERT_EQ(first.authors.size(), 5u);
  // Index 2 is the third author; the given names are kept with their initials as written.
  EXPECT_EQ(first.authors[2], (PersonName{"Almgren", "A. S.", std::nullopt}));
  EXPECT_EQ(castro[1].date, (PartialDate{"2019", "05", "12"}));
  EXPECT_EQ(castro[1].field(FieldKind::Issn), "2475-9066");

  const auto acm = parse_ris(read_text(dir / "bibutils-acmart-sample-base.ris"));
  EXPECT_EQ(acm.size(), 100u);
  // bibutils writes the citation key as ID, as citeforge does.
  EXPECT_EQ(castro[0].key, "maestroex");
  // Neither file may give an unknown-tag or bad-line warning. find returning npos means the phrase
  // is absent from all captured warnings.
  EXPECT_EQ(warnings.text().find("unknown RIS tag ID"), std::string::npos);
  EXPECT_EQ(warnings.text().find("Failed to parse"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Writing

// A RIS value may hold a brace without its partner (found by fuzzing): the
// record still converts to a .bib entry that reads back whole.
TEST(ParseRis, UnmatchedBracesConvertToReadableBib) {
  const std::vector<GenericEntry> entries =
      parse_ris("TY  - JOUR\nID  - k\nTI  - A {title} with \\ and } braces\nT2  - {Open\nER  - \n");
  ASSERT_EQ(entries.size(), 1U);
  const std::string written = write_bibtex(entries.front(), FormatConfig{});
  const auto raw = parse_raw(written);
  ASSERT_TRUE(raw.has_value()) << written;
  ASSERT_EQ(raw->entries.size(), 1U);
  // Two fields are expected, the title and the container title, so neither brace swallowed the
  // other field. The written text is printed on failure.
  EXPECT_EQ(raw->entries.front().fields.size(), 2U) << written;
}

TEST(WriteRisEntry, WritesTagsInFieldOrder) {
  // In the expected record, TY and then ID come first, and the fields are then walked in order.
  // Title and Subtitle join as "A: B" at the title's place. The second Authors field writes
  // nothing. The date gives PY and a DA of its parts as stored ("2020/3/7", unpadded), so the Year
  // field is not written. The abstract's line breaks and runs of blanks collapse to single spaces
  // and its ends are trimmed. The eprint is written as "arXiv:2101.1" in an SN at the
  // ArchivePrefix place. ShortJournal and Month give nothing. The unknown field gives a warning.
  GenericEntry entry;
  entry.key = "curie2020";
  entry.entry_type = EntryType::InProceedings;
  entry.authors = {{"Curie", "Marie", std::nullopt}, {"Doe", std::nullopt, "Jr."}};
  entry.editors = {{"Ed", "Itor", std::nullopt}};
  entry.date = PartialDate{"2020", "3", "7"};
  entry.fields = {{FieldKind::Authors, ""},
                  {FieldKind::Title, "A"},
                  {FieldKind::Subtitle, "B"},
                  {FieldKind::Editors, ""},
                  {FieldKind::Authors, "repeated field"},
                  {FieldKind::ArchiveEprint, "2101.1"},
                  {FieldKind::BookTitle, "Proc."},
                  {FieldKind::Series, "LNCS"},
                  {FieldKind::Pages, "12--19"},
                  {FieldKind::DatePublished, ""},
                  {FieldKind::Year, "1999"},
                  {FieldKind::Issn, "1234-5678"},
                  {FieldKind::Keywords, "a, b"},
                  {FieldKind::Abstract, "Line one\r\n   line two  \n\n"},
                  {FieldKind::ShortJournal, "not written"},
                  {FieldKind::Month, "not written"},
                  {FieldKind::ArchivePrefix, "arXiv"},
                  {FieldKey::unknown("custom"), "x"}};
  WarningCapture warnings;
  EXPECT_EQ(write_ris_entry(entry),
            "TY  - CONF\n"
            "ID  - curie2020\n"
            "AU  - Curie, Marie\n"
            "AU  - Doe, Jr.\n"
            "TI  - A: B\n"
            "A2  - Ed, Itor\n"
            "T2  - Proc.\n"
            "T3  - LNCS\n"
            "SP  - 12\n"
            "EP  - 19\n"
            "PY  - 2020\n"
            "DA  - 2020/3/7\n"
            "SN  - 1234-5678\n"
            "KW  - a, b\n"
            "AB  - Line one line two\n"
            "SN  - arXiv:2101.1\n"
            "ER  - \n");
  EXPECT_EQ(warnings.text(), "RIS: skipping field `custom` (no RIS tag for it)\n");
}

// Types, titles, pages and years.
TEST(WriteRisEntry, WritesTypesTitlesPagesAndYears) {
  struct Case {
    const char* name;
    std::optional<EntryType> type;
    Fields fields;
    std::optional<PartialDate> date;
    const char* body;
  };
  // A missing type is written as GEN, like Misc. Pages are trimmed, and an empty start gives only
  // EP. Of several Year fields the last one is written. A date without a year falls back to the
  // Year field and writes no DA, while a date with a year and a month writes "DA 2020/05".
  const Case cases[] = {
      {"no type", std::nullopt, {}, std::nullopt, ""},
      {"subtitle without title",
       EntryType::Misc,
       {{FieldKind::Subtitle, "B"}},
       std::nullopt,
       "TI  - B\n"},
      {"pages without dash",
       EntryType::Misc,
       {{FieldKind::Pages, " e1234 "}},
       std::nullopt,
       "SP  - e1234\n"},
      {"pages with empty start",
       EntryType::Misc,
       {{FieldKind::Pages, "-5"}},
       std::nullopt,
       "EP  - 5\n"},
      {"year fields: the last one",
       EntryType::Misc,
       {{FieldKind::Year, "2018"}, {FieldKind::Year, "2019"}},
       std::nullopt,
       "PY  - 2019\n"},
      {"date without year leaves the year field",
       EntryType::Misc,
       {{FieldKind::DatePublished, ""}, {FieldKind::Year, "2019"}},
       PartialDate{std::nullopt, "5", std::nullopt},
       "PY  - 2019\n"},
      {"date with month only",
       EntryType::Misc,
       {{FieldKind::DatePublished, ""}},
       PartialDate{"2020", "05", std::nullopt},
       "PY  - 2020\nDA  - 2020/05\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GenericEntry entry;
    entry.entry_type = c.type;
    entry.fields = c.fields;
    entry.date = c.date;
    // Only Misc and an absent type occur in these cases, so every expected code here is GEN.
    const char* code = c.type == EntryType::Misc || !c.type ? "GEN" : "?";
    EXPECT_EQ(write_ris_entry(entry), std::string("TY  - ") + code + "\n" + c.body + "ER  - \n");
  }
  // Some RIS codes serve two types: Proceedings shares CONF with InProceedings, and InCollection
  // shares CHAP with InBook.
  const std::pair<EntryType, const char*> types[] = {
      {EntryType::Article, "JOUR"},      {EntryType::Book, "BOOK"},
      {EntryType::Dataset, "DATA"},      {EntryType::Proceedings, "CONF"},
      {EntryType::InCollection, "CHAP"}, {EntryType::InBook, "CHAP"},
      {EntryType::TechReport, "RPRT"},   {EntryType::MastersThesis, "THES"},
      {EntryType::Online, "WEB"},        {EntryType::Unpublished, "UNPB"},
  };
  for (const auto& [type, code] : types) {
    SCOPED_TRACE(code);
    GenericEntry entry;
    entry.entry_type = type;
    EXPECT_EQ(write_ris_entry(entry), std::string("TY  - ") + code + "\nER  - \n");
  }
}

// Page ranges split at an en dash as at hyphens; a month field goes to DA
// beside the year field's PY.
TEST(WriteRisEntry, WritesEnDashRangesAndMonthFields) {
  // The en dash splits like hyphens, and blanks around "--" are trimmed. A month field gives DA
  // only when it names a month: "mar" gives 03, while "Spring" gives none, leaving only the year's
  // PY.
  const std::pair<Fields, const char*> cases[] = {
      {{{FieldKind::Pages, "3\u20137"}}, "SP  - 3\nEP  - 7\n"},
      {{{FieldKind::Pages, "3 -- 7"}}, "SP  - 3\nEP  - 7\n"},
      {{{FieldKind::Year, "2020"}, {FieldKind::Month, "mar"}}, "PY  - 2020\nDA  - 2020/03\n"},
      {{{FieldKind::Year, "2020"}, {FieldKind::Month, "Spring"}}, "PY  - 2020\n"},
  };
  for (const auto& [fields, body] : cases) {
    SCOPED_TRACE(body);
    GenericEntry entry;
    entry.fields = fields;
    EXPECT_EQ(write_ris_entry(entry), std::string("TY  - GEN\n") + body + "ER  - \n");
  }
}

// The key travels as ID; a paper in proceedings reads back as one, its
// booktitle and series each once; several serial numbers stay together.
TEST(WriteRisEntry, RoundTripsKeyConferencePapersAndSerialNumbers) {
  WarningCapture warnings;
  GenericEntry entry;
  entry.key = "knuth84";
  entry.entry_type = EntryType::InProceedings;
  entry.fields = {{FieldKind::Title, "T"},
                  {FieldKind::BookTitle, "Proc. of X"},
                  {FieldKind::Series, "LNCS"},
                  {FieldKind::Issn, "0001-0782 (print), 1557-7317 (electronic)"}};
  const std::string text = write_ris_entry(entry);
  EXPECT_NE(text.find("TY  - CONF\nID  - knuth84\n"), std::string::npos) << text;
  // Reading back must give the same type and the same four fields in the same order. BookTitle and
  // Series come back once each, and the ISSN text with both numbers and their notes stays one Issn
  // field.
  const auto read = parse_ris(text);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].key, "knuth84");
  EXPECT_EQ(read[0].entry_type, EntryType::InProceedings);
  EXPECT_EQ(read[0].fields, entry.fields);
  EXPECT_EQ(warnings.text(), "");

  // Lower-case check digits, a trailing note and an "ISSN " prefix are still recognized, and the
  // value is kept exactly as written.
  const std::pair<const char*, FieldKind> serials[] = {
      {"0378-595x", FieldKind::Issn},
      {"0-8044-2957-x", FieldKind::Isbn},
      {"978-3-16-148410-0 (hardcover)", FieldKind::Isbn},
      {"ISSN 1234-5679", FieldKind::Issn},
  };
  for (const auto& [value, kind] : serials) {
    SCOPED_TRACE(value);
    const auto entries = parse_ris(std::string("TY  - GEN\nSN  - ") + value + "\nER  - \n");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].fields, (Fields{{kind, value}}));
  }
  EXPECT_EQ(warnings.text(), "");
}

// A field RIS cannot hold is named once per name, however many records carry
// it; a record written on its own always names it.
TEST(WriteRisEntry, NamesEachSkippedFieldOnce) {
  GenericEntry entry;
  entry.entry_type = EntryType::Article;
  entry.fields = {{FieldKey::unknown("adsurl"), "u"}, {FieldKey::unknown("keywords2"), "k"}};
  const std::string named =
      "RIS: skipping field `adsurl` (no RIS tag for it)\n"
      "RIS: skipping field `keywords2` (no RIS tag for it)\n";
  {
    WarningCapture warnings;
    // Shared across the calls, this set holds the names already reported, so three writes report
    // each field once. The calls without a set report them every time.
    std::unordered_set<std::string> skipped;
    // The result is unused and only the warnings matter; std::ignore discards it.
    for (int i = 0; i < 3; ++i) std::ignore = write_ris_entry(entry, skipped);
    EXPECT_EQ(warnings.text(), named);
  }
  WarningCapture warnings;
  std::ignore = write_ris_entry(entry);
  std::ignore = write_ris_entry(entry);
  EXPECT_EQ(warnings.text(), named + named);
}

// A written record reads back to the same entry, apart from the key.
TEST(WriteRisEntry, ReadsBackWhatItWrites) {
  GenericEntry entry;
  entry.entry_type = EntryType::Article;
  // The particle stays in the family name, and the braced corporate name comes back braced with no
  // given name. No key is set, so the round trip compares everything but the key.
  entry.authors = {{"van Gogh", "Vincent", std::nullopt},
                   {"{World Health Organization}", std::nullopt, std::nullopt}};
  entry.date = PartialDate{"2020", "03", "15"};
  entry.fields = {{FieldKind::Authors, ""},       {FieldKind::DatePublished, ""},
                  {FieldKind::Title, "T"},        {FieldKind::JournalTitle, "J"},
                  {FieldKind::Volume, "1"},       {FieldKind::Issue, "2"},
                  {FieldKind::Doi, "10.1/x"},     {FieldKind::Publisher, "P"},
                  {FieldKind::Url, "http://a-b"}, {FieldKind::Pages, "3-4"}};
  const auto read = parse_ris(write_ris_entry(entry));
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].entry_type, entry.entry_type);
  EXPECT_EQ(read[0].authors, entry.authors);
  EXPECT_EQ(read[0].date, entry.date);
  EXPECT_EQ(read[0].fields, entry.fields);
}

}  // namespace
}  // namespace citeforge

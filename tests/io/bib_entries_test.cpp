/*
 * Tests the step that turns a parsed raw bibliography into `GenericEntry` values. It covers
 * abbreviation expansion, inheritance through `crossref` and `xdata`, and BibLaTeX field names and
 * dates. Each test builds its input as one text. `read_all` parses it, builds one `BibEntryReader`
 * over both the text and the parse, and reads every entry index in order. Warnings are collected
 * by a `WarningCapture` that lives for the whole test.
 */
#include "io/bib_entries.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/warning.hpp"
#include "test_support.hpp"

namespace citeforge {
namespace {

using testing::WarningCapture;

// On a parse failure this records a non-fatal failure and returns an empty vector, so the caller's
// size assertion stops the test. Indices for which `read` returns nothing are dropped, so result
// positions need not match raw entry indices.
std::vector<GenericEntry> read_all(const std::string& text) {
  auto raw = parse_raw(text);
  EXPECT_TRUE(raw.has_value());
  std::vector<GenericEntry> entries;
  if (!raw) return entries;
  BibEntryReader reader(text, *raw);
  for (std::size_t i = 0; i < raw->entries.size(); ++i) {
    if (auto entry = reader.read(i)) entries.push_back(std::move(*entry));
  }
  return entries;
}

// Definitions apply from their place in the source, and names match ignoring case: `JACM`
// redefines `jacm` only for entry `b`. `jan` expands to "January" while a month field keeps "mar".
// An undefined name is kept as text, and `undefinedname`, used twice, gives one warning line.
TEST(BibEntryReader, ExpandsAbbreviationsInSourceOrder) {
  WarningCapture warnings;
  const auto entries = read_all(
      "@string{jacm = \"Journal of the ACM\"}\n"
      "@article{a, journal = jacm, month = mar, note = \"Due \" # jan # \" \" # ACM}\n"
      "@string{JACM = {J. ACM}}\n"
      "@article{b, journal = JACM, month = {mar}, note = undefinedname # undefinedname}\n");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].field(FieldKind::JournalTitle), "Journal of the ACM");
  EXPECT_EQ(entries[0].field(FieldKind::Month), "mar");
  EXPECT_EQ(entries[0].field(FieldKind::Note), "Due January ACM");
  EXPECT_EQ(entries[1].field(FieldKind::JournalTitle), "J. ACM");
  EXPECT_EQ(entries[1].field(FieldKind::Note), "undefinednameundefinedname");
  EXPECT_EQ(warnings.text(),
            "Warning: abbreviation `ACM` is not defined; its name is kept as text\n"
            "Warning: abbreviation `undefinedname` is not defined; its name is kept as text\n");
}

// Crossref keys match ignoring case (`PROC` finds `proc`), and the child's own fields win (`Own`).
// A `crossref` to a missing key still yields the entry, and so does the chain from `proc` to the
// missing `other`.
TEST(BibEntryReader, InheritsFromCrossrefAndXdata) {
  const auto entries = read_all(
      "@inproceedings{paper, title = {Paper}, crossref = {PROC}, pages = {1--2}}\n"
      "@incollection{chapter, title = {Chapter}, booktitle = {Own}, crossref = {proc}}\n"
      "@book{volume, crossref = {proc}}\n"
      "@proceedings{proc, title = {Proceedings}, year = 2019, publisher = {ACM},"
      " crossref = {other}}\n"
      "@xdata{pub, publisher = {Springer}, location = {Berlin}}\n"
      "@book{book, title = {Book}, xdata = {pub}, location = {Paris}}\n"
      "@article{lost, crossref = {nowhere}, title = {Alone}}\n");
  // Seven entries in the source; the `@xdata` one is not returned, so `book` sits at index 4 and
  // `lost` at 5.
  ASSERT_EQ(entries.size(), 6u);  // the @xdata entry is none
  const GenericEntry& paper = entries[0];
  EXPECT_EQ(paper.field(FieldKind::Title), "Paper");
  EXPECT_EQ(paper.field(FieldKind::BookTitle), "Proceedings");
  EXPECT_EQ(paper.field(FieldKind::Year), "2019");
  EXPECT_EQ(paper.field(FieldKind::Publisher), "ACM");
  EXPECT_EQ(paper.field(FieldKey::unknown("crossref")), "PROC");
  EXPECT_EQ(entries[1].field(FieldKind::BookTitle), "Own");
  EXPECT_EQ(entries[2].field(FieldKind::Title), "Proceedings");  // a book takes it as title
  const GenericEntry& book = entries[4];
  EXPECT_EQ(book.key, "book");
  EXPECT_EQ(book.field(FieldKind::Publisher), "Springer");
  EXPECT_EQ(book.field(FieldKind::Place), "Paris");
  EXPECT_EQ(book.field(FieldKey::unknown("xdata")), std::nullopt);
  // Only `lost`'s own `crossref` and `title` remain; nothing is inherited from the missing target.
  EXPECT_EQ(entries[5].fields.size(), 2u);
}

// `journaltitle` maps to the journal title with `{\"U}` turned into Ü. An article's `number`
// becomes its issue unless `issue` is also given, in which case `number` stays an unknown field,
// as it does for a techreport. A date range gives its start as `date` and keeps the whole text as
// published date.
TEST(BibEntryReader, ReadsBibLaTeXNamesAndDateRanges) {
  const auto entries = read_all(
      "@article{a, journaltitle = {J. {\\\"U}ber}, subtitle = {Sub}, number = 4,"
      " date = {2019-01/2021-12}}\n"
      "@article{b, issue = 2, number = 7}\n"
      "@techreport{c, number = {TR-1}, date = {1984/}}\n");
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].field(FieldKind::JournalTitle), "J. \u00dcber");
  EXPECT_EQ(entries[0].field(FieldKind::Subtitle), "Sub");
  EXPECT_EQ(entries[0].field(FieldKind::Issue), "4");
  EXPECT_EQ(entries[0].date, (PartialDate{"2019", "01", std::nullopt}));
  EXPECT_EQ(entries[0].field(FieldKind::DatePublished), "2019-01/2021-12");
  EXPECT_EQ(entries[1].field(FieldKind::Issue), "2");
  EXPECT_EQ(entries[1].field(FieldKey::unknown("number")), "7");
  EXPECT_EQ(entries[2].field(FieldKey::unknown("number")), "TR-1");
  EXPECT_EQ(entries[2].date, (PartialDate{"1984", std::nullopt, std::nullopt}));
}

}  // namespace
}  // namespace citeforge

/*
 * Tests record_to_generic_entry, which turns a MetadataRecord into a GenericEntry. Every present
 * slot becomes a field in one fixed order, list slots are joined with ", ", and only the first URL
 * is kept. Authors, editors and the date are copied into their own members and also appear as
 * fields with empty text; the entry type is copied as well. Absent slots and empty lists produce
 * no field.
 */
#include "sync/record.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace citeforge::sync {
namespace {

using Fields = std::vector<std::pair<FieldKey, std::string>>;

// Every slot filled: the fields come in the fixed order, whatever order the
// source delivered them in; lists are joined and only the first URL is kept.
TEST(RecordToGenericEntry, WritesEverySlotInTheFixedOrder) {
  // Slots are assigned in roughly the reverse of the expected output order, so the check proves
  // the order comes from the conversion, not from the assignments.
  MetadataRecord record;
  record.entry_type = EntryType::Article;
  record.archive_primary_class = "cs.DL";
  record.archive_eprint = "2101.00001";
  record.archive_prefix = "arXiv";
  record.source = "Crossref";
  record.place = "Berlin";
  record.doi = "10.1000/x";
  record.note = "n";
  record.keywords = {"a", "b"};
  record.abstract_text = "abs";
  record.urls = {"https://one", "https://two", "https://three"};
  record.isbn = {"978-3-16-148410-0"};
  record.issn = {"1234-5678", "8765-4321"};
  record.publisher = "P";
  record.eid = "e12";
  record.pages = "1--2";
  record.chapter = "3";
  record.issue = "4";
  record.volume = "5";
  record.institution = "I";
  record.series = "S";
  record.book_title = "B";
  record.journal_title = "J";
  record.subtitle = "Sub";
  record.title = "T";
  record.date = PartialDate{"2020", "3", std::nullopt};
  record.editors = {{"Ed", std::nullopt, std::nullopt}};
  record.authors = {{"Au", "A.", std::nullopt}};
  record.retracted = true;

  const GenericEntry entry = record_to_generic_entry(record);
  // Authors, Editors and DatePublished carry empty text because their values live in separate
  // members. The retracted flag adds no field.
  const Fields expected = {
      {FieldKind::Authors, ""},
      {FieldKind::Editors, ""},
      {FieldKind::DatePublished, ""},
      {FieldKind::Title, "T"},
      {FieldKind::Subtitle, "Sub"},
      {FieldKind::JournalTitle, "J"},
      {FieldKind::BookTitle, "B"},
      {FieldKind::Series, "S"},
      {FieldKind::Institution, "I"},
      {FieldKind::Volume, "5"},
      {FieldKind::Issue, "4"},
      {FieldKind::Chapter, "3"},
      {FieldKind::Pages, "1--2"},
      {FieldKind::Eid, "e12"},
      {FieldKind::Publisher, "P"},
      {FieldKind::Issn, "1234-5678, 8765-4321"},
      {FieldKind::Isbn, "978-3-16-148410-0"},
      {FieldKind::Url, "https://one"},
      {FieldKind::Abstract, "abs"},
      {FieldKind::Keywords, "a, b"},
      {FieldKind::Note, "n"},
      {FieldKind::Doi, "10.1000/x"},
      {FieldKind::Place, "Berlin"},
      {FieldKind::Source, "Crossref"},
      {FieldKind::ArchivePrefix, "arXiv"},
      {FieldKind::ArchiveEprint, "2101.00001"},
      {FieldKind::ArchivePrimaryClass, "cs.DL"},
  };
  EXPECT_EQ(entry.fields, expected);
  EXPECT_EQ(entry.authors, record.authors);
  EXPECT_EQ(entry.editors, record.editors);
  EXPECT_EQ(entry.date, record.date);
  EXPECT_EQ(entry.entry_type, EntryType::Article);
  // The conversion leaves the entry key unset.
  EXPECT_FALSE(entry.key.has_value());
}

// Absent slots and empty lists give no field at all.
TEST(RecordToGenericEntry, LeavesOutAbsentSlots) {
  MetadataRecord record;
  record.doi = "10.1000/x";
  record.title = "T";
  const GenericEntry entry = record_to_generic_entry(record);
  // Title precedes Doi by the fixed order. With no authors, editors or date in the record, their
  // empty placeholder fields are absent too.
  EXPECT_EQ(entry.fields, (Fields{{FieldKind::Title, "T"}, {FieldKind::Doi, "10.1000/x"}}));
  EXPECT_FALSE(entry.date.has_value());
  EXPECT_FALSE(entry.entry_type.has_value());
  // A default-constructed record produces no fields at all.
  EXPECT_TRUE(record_to_generic_entry(MetadataRecord{}).fields.empty());
}

}  // namespace
}  // namespace citeforge::sync

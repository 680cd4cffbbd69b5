// The metadata record: what every online lookup (the DOI lookup and the
// search sources) returns, one slot per bibliographic field, and its
// conversion to the entry model. The order of the fields that conversion
// produces is the order in which a fetched entry's fields are written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/generic_entry.hpp"

namespace citeforge::sync {

struct MetadataRecord {
  std::vector<PersonName> authors;
  std::vector<PersonName> editors;
  std::vector<std::string> issn;  // print and electronic, as the source gives them
  std::vector<std::string> isbn;
  std::vector<std::string> urls;  // only the first one is ever used
  std::vector<std::string> keywords;
  std::optional<std::string> title;
  std::optional<std::string> subtitle;
  std::optional<std::string> journal_title;
  std::optional<std::string> book_title;  // the containing book or proceedings
  std::optional<std::string> series;
  std::optional<std::string> institution;
  std::optional<std::string> volume;
  std::optional<std::string> issue;
  std::optional<std::string> chapter;
  std::optional<std::string> pages;  // as the source wrote the range
  std::optional<std::string> eid;    // electronic article identifier
  std::optional<std::string> publisher;
  std::optional<std::string> abstract_text;
  std::optional<std::string> note;
  std::optional<std::string> doi;
  std::optional<std::string> place;
  std::optional<PartialDate> date;
  std::optional<std::string> source;  // the database the record came from, where stated
  std::optional<std::string> archive_prefix;
  std::optional<std::string> archive_eprint;
  std::optional<std::string> archive_primary_class;
  std::optional<bool> retracted;  // absent when the source does not say
  std::optional<EntryType> entry_type;
  friend bool operator==(const MetadataRecord&, const MetadataRecord&) = default;
};

// How a record was matched to the entry it is proposed for.
enum class MatchKind : std::uint8_t {
  DoiMatch = 0,
  TitleMatch = 1,
  PagesMatch = 2,
  ScoreMatch = 3,
  AmbiguousMatch = 4,
};

struct Candidate {
  MetadataRecord record;
  MatchKind match = MatchKind::DoiMatch;
  friend bool operator==(const Candidate&, const Candidate&) = default;
};

// What one lookup returns, best first; may be empty.
using CandidateList = std::vector<Candidate>;

// The record as an entry without a key. Fields in this order, each only when
// its slot is present (lists: not empty): Authors, Editors and DatePublished
// with empty texts (the values live in `authors`, `editors` and `date`);
// Title, Subtitle, JournalTitle, BookTitle, Series, Institution, Volume,
// Issue, Chapter, Pages, Eid, Publisher; Issn and Isbn (each list joined with
// ", "); Url (the first URL only); Abstract; Keywords (joined with ", ");
// Note, Doi, Place, Source; ArchivePrefix, ArchiveEprint, ArchivePrimaryClass.
// Names, date and entry type are copied; `retracted` is not carried over.
[[nodiscard]] GenericEntry record_to_generic_entry(const MetadataRecord& record);

}  // namespace citeforge::sync

// The entry model: one bibliographic record as every reader, writer and online
// source speaks it, with its field vocabulary, entry types, person names and
// partial dates, and the rules that turn .bib names into the model.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace citeforge {

// The 31 field kinds plus `Unknown`, in enumeration order.
enum class FieldKind : std::uint8_t {
  Authors, Editors, Title, Subtitle, JournalTitle, ShortJournal, BookTitle, Series,
  Institution, ArchivePrefix, ArchiveEprint, ArchivePrimaryClass, Volume, Issue, Pages, Eid,
  Chapter, Publisher, Issn, Isbn, Url, Abstract, Keywords, Note, Doi, Language, Place,
  DatePublished, Year, Month, Source, Unknown,
};

// A field kind; `Unknown` carries the field name as the reader produced it.
struct FieldKey {
  FieldKind kind = FieldKind::Unknown;
  std::string name;  // only for Unknown

  FieldKey() = default;
  FieldKey(FieldKind k) : kind(k) {}  // NOLINT(google-explicit-constructor): keys read as kinds
  static FieldKey unknown(std::string field_name) {
    FieldKey key(FieldKind::Unknown);
    key.name = std::move(field_name);
    return key;
  }
  friend bool operator==(const FieldKey& a, const FieldKey& b) {
    return a.kind == b.kind && (a.kind != FieldKind::Unknown || a.name == b.name);
  }
};

// The 14 entry kinds, in enumeration order.
enum class EntryType : std::uint8_t {
  Article, Book, Dataset, PhdThesis, MastersThesis, Proceedings, InCollection, Thesis,
  InProceedings, TechReport, Misc, Online, InBook, Unpublished,
};
inline constexpr std::size_t kEntryTypeCount = 14;

// Type names written for each output dialect.
[[nodiscard]] std::string_view bibtex_type_name(EntryType type);
[[nodiscard]] std::string_view biblatex_type_name(EntryType type);
[[nodiscard]] std::string_view csl_type_name(EntryType type);

struct PersonName {
  std::string family;
  std::optional<std::string> given;
  std::optional<std::string> suffix;
  friend bool operator==(const PersonName&, const PersonName&) = default;
};

// Year, month and day exactly as split from the source, unvalidated.
struct PartialDate {
  std::optional<std::string> year;
  std::optional<std::string> month;
  std::optional<std::string> day;
  friend bool operator==(const PartialDate&, const PartialDate&) = default;
};

struct GenericEntry {
  // Every field in producer order; the same key may occur twice.
  std::vector<std::pair<FieldKey, std::string>> fields;
  std::vector<PersonName> authors;
  std::vector<PersonName> editors;
  std::optional<std::string> key;
  std::optional<PartialDate> date;
  std::optional<EntryType> entry_type;

  // The text of the first field with `key`, or nothing.
  [[nodiscard]] std::optional<std::string_view> field(const FieldKey& key) const;
  // The first Year field; otherwise the date's year; otherwise nothing.
  [[nodiscard]] std::optional<std::string_view> year() const;
};

// Names joined at " and " (brace depth 0), each converted from TeX and parsed.
[[nodiscard]] std::vector<PersonName> parse_name_list(std::string_view text);
// "Family, Given[, Suffix]", "{Corporate Name}" or natural order "Given Family".
[[nodiscard]] PersonName parse_person_name(std::string_view text);
// Family, given and suffix, each if present, joined by ", ".
[[nodiscard]] std::string format_person_name(const PersonName& name);
// "2024-05" -> year 2024, month 05, no day.
[[nodiscard]] PartialDate parse_partial_date(std::string_view text);

// The entry type of a .bib type name (ASCII case ignored); an unknown name gives
// nothing and writes "Don't know BibTeX type \"{name}\"\n" to standard error.
[[nodiscard]] std::optional<EntryType> entry_type_from_bibtex(std::string_view name);
// The field key of a .bib field name (ASCII case ignored) for an entry of `type`.
[[nodiscard]] FieldKey field_key_from_bibtex(std::string_view name, std::optional<EntryType> type);

// Appends a .bib field (name as written, value as read) to `entry`: maps the
// name, converts title/journal/booktitle/series from TeX, and parses author,
// editor and date values into `authors`, `editors` and `date`.
void add_bibtex_field(GenericEntry& entry, std::string_view name, std::string value);

}  // namespace citeforge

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
// clang-format off
enum class FieldKind : std::uint8_t {
  Authors, Editors, Title, Subtitle, JournalTitle, ShortJournal, BookTitle, Series,
  Institution, ArchivePrefix, ArchiveEprint, ArchivePrimaryClass, Volume, Issue, Pages, Eid,
  Chapter, Publisher, Issn, Isbn, Url, Abstract, Keywords, Note, Doi, Language, Place,
  DatePublished, Year, Month, Source, Unknown,
};
// clang-format on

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
// clang-format off
enum class EntryType : std::uint8_t {
  Article, Book, Dataset, PhdThesis, MastersThesis, Proceedings, InCollection, Thesis,
  InProceedings, TechReport, Misc, Online, InBook, Unpublished,
};
// clang-format on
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

// The names of an author or editor value: cut at every "and" with white space
// on both sides that lies outside braces ("{Barnes and Noble}" is one name),
// each piece converted from TeX and read by `parse_person_name`; pieces that
// are blank after conversion are skipped.
[[nodiscard]] std::vector<PersonName> parse_name_list(std::string_view text);

// One name, trimmed. With commas outside braces: "Family, Given" or
// "Family, Given, Suffix[, more suffix]". Without: a final braced group is the
// family name ("{World Health Organization}", "Ban {Ki-moon}" with given Ban);
// otherwise natural order as read by `parse_natural_name` (person_name.hpp).
// What that rejects is read as "Family Initials" ("Smith JA"), "Family
// Initials Suffix" ("Hambrick GW Jr"), or else kept whole as the family name.
[[nodiscard]] PersonName parse_person_name(std::string_view text);
// Family, given and suffix, each if present, joined by ", ".
[[nodiscard]] std::string format_person_name(const PersonName& name);
// The text split at "-" into year, month and day, exactly as written: "2024-05"
// gives year 2024, month 05, no day. Pieces after the third are ignored.
[[nodiscard]] PartialDate parse_partial_date(std::string_view text);

// The entry type of a .bib type name (lower-cased first). BibTeX names only:
// any other name, BibLaTeX's online or thesis included, gives nothing and
// warns "Don't know BibTeX type \"{name}\"\n" with the lower-cased name.
[[nodiscard]] std::optional<EntryType> entry_type_from_bibtex(std::string_view name);
// The field key of a .bib field name (lower-cased first) for an entry of
// `type`. container-title is JournalTitle for articles, Series for books and
// proceedings, BookTitle otherwise; unrecognised names (number, journaltitle,
// subtitle, ...) give Unknown with the lower-cased name.
[[nodiscard]] FieldKey field_key_from_bibtex(std::string_view name, std::optional<EntryType> type);

// Appends a .bib field (name as written, value as read) to `entry`, whose
// `entry_type` must already be set: maps the name, converts the values of
// title, journal, booktitle and series from TeX, and parses author, editor and
// date values into `authors`, `editors` and `date`, whose raw texts stay in
// `fields`. A repeated author, editor or date field replaces the parsed value
// of the earlier one.
void add_bibtex_field(GenericEntry& entry, std::string_view name, std::string value);

}  // namespace citeforge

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

// The two .bib dialects: they differ in type names, field names and name forms.
enum class Dialect : std::uint8_t { BibTeX, BibLaTeX };

// Type names written for each output dialect.
[[nodiscard]] std::string_view bibtex_type_name(EntryType type);
[[nodiscard]] std::string_view biblatex_type_name(EntryType type);
[[nodiscard]] std::string_view csl_type_name(EntryType type);
// `bibtex_type_name` or `biblatex_type_name`, by dialect.
[[nodiscard]] std::string_view bib_type_name(EntryType type, Dialect dialect);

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
  // The .bib type name the entry was read with (lower-cased), kept when
  // `entry_type` does not say it: a type neither dialect knows, or one the
  // model folds into a broader kind (booklet as Misc, mvbook as Book, online
  // as Online, whose BibLaTeX name is misc). See `bib_type_name`.
  std::optional<std::string> type_name;

  // The text of the first field with `key`, or nothing.
  [[nodiscard]] std::optional<std::string_view> field(const FieldKey& key) const;
  // The first Year field; otherwise the date's year; otherwise nothing.
  [[nodiscard]] std::optional<std::string_view> year() const;
};

// The names of an author or editor value: cut at every "and" (in any letter
// case, "AND" too) with white space on both sides that lies outside braces
// ("{Barnes and Noble}" is one name), each piece converted from TeX and read by
// `parse_person_name`; pieces that are blank after conversion are skipped.
// In BibLaTeX a piece may instead be in the extended name format, read by
// `parse_extended_name`; a piece of options only ("useprefix=false") is no name.
[[nodiscard]] std::vector<PersonName> parse_name_list(std::string_view text,
                                                      Dialect dialect = Dialect::BibTeX);

// One name, trimmed. With commas outside braces: "Family, Given",
// "Family, Given, Suffix[, more suffix]", or BibTeX's "Family, Jr., Given" when
// there are exactly three parts, the middle one is a generational suffix (Jr,
// Sr with or without a dot, II, III, IV, V, ...) and the last one is not (an
// empty last part gives no given name). Without commas: a final braced group
// is the family name ("{World Health Organization}", "Ban {Ki-moon}" with given
// Ban); otherwise natural order as read by `parse_natural_name`
// (person_name.hpp). What that rejects is read as "Family Initials" ("Smith
// JA"), "Family Initials Suffix" ("Hambrick GW Jr"), or else kept whole as the
// family name.
[[nodiscard]] PersonName parse_person_name(std::string_view text);
// A name in BibLaTeX's extended format, "family=Hua, given=Linfu": parts
// "key=value" split at commas outside braces, keys in any ASCII case. family,
// given and suffix fill those parts; prefix ("van den") is put before the
// family name, as particles are in every other form; useprefix and other
// options are read over. Values are trimmed and kept as written, braces
// included; a value wholly in double quotes loses the quotes. Nothing when some
// part is not "key=value" (the text is then no extended name). A name of
// options only has an empty family name.
[[nodiscard]] std::optional<PersonName> parse_extended_name(std::string_view text);
// Family, given and suffix, each if present, joined by ", ".
[[nodiscard]] std::string format_person_name(const PersonName& name);
// The name as a .bib name list writes it: as `format_person_name` without a
// suffix, else in BibTeX's order "Family, Suffix, Given" ("King, Jr., Martin
// Luther"), which BibTeX and BibLaTeX read back the same; with a suffix and no
// given name "Family, Suffix," (the empty last part keeps the suffix from
// being read as the given name).
[[nodiscard]] std::string format_bib_person_name(const PersonName& name);
// The text split at "-" into year, month and day, exactly as written: "2024-05"
// gives year 2024, month 05, no day. Pieces after the third are ignored.
[[nodiscard]] PartialDate parse_partial_date(std::string_view text);

// The entry type of a .bib type name (lower-cased first) as
// `entry_type_in_dialect` reads it in BibTeX: any other name, BibLaTeX's
// online or thesis included, gives nothing and
// warns "Don't know BibTeX type \"{name}\"\n" with the lower-cased name.
[[nodiscard]] std::optional<EntryType> entry_type_from_bibtex(std::string_view name);
// The entry type a .bib type name (already lower-cased) has in `dialect`,
// without any warning. BibTeX: its standard names as above, conference
// (inproceedings), booklet and manual (Misc). BibLaTeX: every type name of BibLaTeX, its aliases
// and its unsupported types: thesis, report, online, dataset, mvbook, collection, reference,
// patent, software, ...; those the model has no kind for read as the nearest broader kind (mvbook
// as Book, inreference as InCollection) or as Misc (patent, periodical, software). Nothing for any
// other name.
[[nodiscard]] std::optional<EntryType> entry_type_in_dialect(std::string_view lowered,
                                                             Dialect dialect);
// The type name a .bib writer of `dialect` writes for `entry`: the name it
// was read with (`type_name`) when its type is unknown or when `dialect` reads
// that name as the same type (so mvbook stays mvbook in BibLaTeX and becomes
// book in BibTeX); otherwise the dialect's name of its type; misc without one.
[[nodiscard]] std::string_view bib_type_name(const GenericEntry& entry, Dialect dialect);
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
// of the earlier one. Names are read in the forms of `dialect`.
void add_bibtex_field(GenericEntry& entry, std::string_view name, std::string value,
                      Dialect dialect = Dialect::BibTeX);

}  // namespace citeforge

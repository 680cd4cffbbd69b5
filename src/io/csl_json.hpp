// CSL-JSON, the JSON form of bibliographic records of the Citation Style
// Language, in its two shapes:
//  - `CslEntry`, the file format read and written by `convert` (an array of
//    entries) and printed by `doi-to csl-json` (one entry);
//  - the metadata the DOI resolver returns for one DOI, read by the DOI
//    lookup (sync/doi_metadata), which shares the type table below.
//
// Reading is strict: malformed JSON, a key given twice in one object, or a
// member of the wrong JSON type (a number where a string is expected) fails
// the whole read with a message naming the member; nothing partial is
// returned. Unknown members are ignored and `null` reads as absent.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.hpp"
#include "model/generic_entry.hpp"

namespace citeforge {

// `issued` of a file entry: date parts as [[year, month, day]]; only the first
// inner list is used. Fractional numbers are rejected; negative years (before
// the common era, as real CSL-JSON carries them) are kept.
struct CslDate {
  std::vector<std::vector<std::int64_t>> date_parts;  // "date-parts"
  friend bool operator==(const CslDate&, const CslDate&) = default;
};

// One record of a CSL-JSON file. Members are listed in the order they are
// written; every one is optional and an absent one (or an empty name list)
// is left out when writing.
struct CslEntry {
  // A CSL name; members in written order.
  struct Author {
    std::optional<std::string> given;
    std::optional<std::string> family;
    std::optional<std::string> dropping_particle;  // "dropping-particle"
    std::optional<std::string> suffix;
    std::optional<std::string> literal;
    friend bool operator==(const Author&, const Author&) = default;
  };

  std::optional<std::string> id;
  std::optional<std::string> type;
  std::vector<Author> author;
  std::vector<Author> editor;
  std::optional<std::string> title;
  std::optional<std::string> container_title;   // "container-title"
  std::optional<std::string> collection_title;  // "collection-title"
  std::optional<std::string> volume;
  std::optional<std::string> issue;
  std::optional<std::string> number;
  std::optional<std::string> page;
  std::optional<std::string> publisher;
  std::optional<std::string> issn;  // "ISSN"
  std::optional<std::string> isbn;  // "ISBN"
  std::optional<std::string> url;   // "URL"
  std::optional<std::string> abstract;
  std::optional<std::string> keyword;
  std::optional<std::string> note;
  std::optional<std::string> doi;  // "DOI"
  std::optional<std::string> language;
  std::optional<std::string> publisher_place;  // "publisher-place"
  std::optional<CslDate> issued;
  friend bool operator==(const CslEntry&, const CslEntry&) = default;
};

// A whole CSL-JSON file: a JSON array of entries, each turned into a
// `GenericEntry` (`generic_from_csl`), in file order.
[[nodiscard]] Result<std::vector<GenericEntry>> read_csl_json(std::string_view text);
// The same file as typed records, before conversion.
[[nodiscard]] Result<std::vector<CslEntry>> parse_csl_entries(std::string_view text);

// A file record in the entry model: type and container destination from
// `type`, names (a `literal` name becomes the family part, braced so that a
// .bib writer keeps it one name; a dropping particle is joined before the
// family name), the first date-parts list as the date, `id` as the key, and
// presence fields for authors, editors and date at the front of `fields`.
// `collection-title` is the series; `issue` the issue, and so is `number`
// (which older files carry instead); with both, `number` is the issue and
// `issue` stays a field of that name. Older files' member names `issn`,
// `isbn` and `publisher_place` are read as well; the schema's spellings win
// when both are present.
[[nodiscard]] GenericEntry generic_from_csl(const CslEntry& csl);

// The entry type a CSL `type` names and the field that receives its
// `container-title`; no type and JournalTitle for any other value or none.
[[nodiscard]] std::pair<std::optional<EntryType>, FieldKind> type_from_csl(
    std::optional<std::string_view> type);

// The file record of an entry, valid by the CSL-JSON schema: `type` always
// ("document" for an entry without type) and `id` always (the key, or
// `entry_write_key`). Text is plain (`tex_to_plain_text`) except URL and DOI;
// a name that is one braced group is a `literal` name. `issued` holds the
// date's leading numeric parts (or, when they give none, the last year field
// if it is a number), the month of a month field when the date has none, and
// the end of a date range ("1984/1986") as a second list. The journal is the
// container title of an article and of an entry without book title,
// otherwise the book title is; the series is `collection-title`; a subtitle
// is joined to the title as "Title: Subtitle"; institution, school or
// organization stand in for a missing publisher; page ranges are written
// with one hyphen. Short journal, e-print data, eid, chapter, source and
// other unknown fields are not carried.
[[nodiscard]] CslEntry to_csl_entry(const GenericEntry& entry);
// The same, taking the texts over from an entry that is no longer needed.
[[nodiscard]] CslEntry to_csl_entry(GenericEntry&& entry);

// A JSON array of the entries, pretty-printed with a two-space indent and
// ": " between key and value; "[]" for none. No newline at the end. Fails
// with "csl_json(): Failed to convert data to JSON" when a text is not UTF-8.
[[nodiscard]] Result<std::string> write_csl_json(std::span<const CslEntry> entries);
// One entry as a JSON object, laid out the same way (for `doi-to`).
[[nodiscard]] Result<std::string> write_csl_json_object(const CslEntry& entry);
// Appends one entry as a JSON object whose lines are indented by `indent`
// levels of two spaces (the first line is not indented; no newline after
// it). Returns false, leaving `out` partly written, when a text is not UTF-8.
[[nodiscard]] bool append_csl_json_object(std::string& out, const CslEntry& entry, int indent);

}  // namespace citeforge

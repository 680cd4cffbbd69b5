// The BibTeX writer: one `GenericEntry` as the text of one .bib entry, with
// every value spelled in TeX. The BibLaTeX writer (biblatex.hpp) shares the
// field names and the key rule declared here.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/config.hpp"
#include "model/generic_entry.hpp"

namespace citeforge {

// The entry text from "@" to the closing "}" (no newline after), laid out by
// `layout_entry` with `config`. Values, person names included, are converted
// from Unicode to TeX. The entry's type name is `bib_type_name` for BibTeX
// (misc when the type is unknown and no name was kept); its key is the
// entry's or, when absent, `entry_write_key`.
//
// Dates: when a date field of the entry yields a year, that date is the
// entry's one date: it gives year and, for a plausible month, month, and any
// year and month fields are not written. Otherwise year and month come from
// the year and month fields, one of each at most (the last one's value, at
// the first one's position). A date month that is not a number from 1 to 12
// is dropped with the warning "Ignoring implausible month `{month}`".
//
// Authors and editors are written once, from the parsed lists, at their
// first field. A month value that is a number or a month name jan ... dec
// is written unbraced; anything else is braced, so that the output stays
// readable .bib text and names no abbreviation it does not define.
[[nodiscard]] std::string write_bibtex(const GenericEntry& entry, const FormatConfig& config);

// The .bib name of a field kind both dialects write alike (title, volume,
// number for Issue, ...), or nothing for the dialect-specific ones.
[[nodiscard]] std::optional<std::string_view> shared_bib_field_name(FieldKind kind);

// The entry's key, or one made by `generate_key` from its authors and year,
// with white space, commas and braces (which cannot stand in a .bib key)
// replaced by "_".
[[nodiscard]] std::string entry_write_key(const GenericEntry& entry);

// The authors or editors as .bib writes them (`format_bib_person_name`:
// "King, Jr., Martin Luther") joined by " and ".
[[nodiscard]] std::string join_person_names(const std::vector<PersonName>& names);

// Both writers put the author and the editor list once, from the parsed
// lists, where the first field of each stands.
class PersonListFields {
 public:
  // For an Authors or Editors field of `entry`: the field to write there
  // ("author" or "editor" and the joined names), or nothing when that list
  // was written already or is empty.
  [[nodiscard]] std::optional<std::pair<std::string_view, std::string>> take(
      const GenericEntry& entry, FieldKind kind);

 private:
  bool authors_done_ = false;
  bool editors_done_ = false;
};

}  // namespace citeforge

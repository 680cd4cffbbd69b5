// The BibLaTeX writer: one `GenericEntry` as the text of one .bib entry, with
// values written as stored (Unicode stays Unicode) and BibLaTeX field names
// (journaltitle, location, eprinttype, date, ...).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "config/config.hpp"
#include "model/generic_entry.hpp"

namespace citeforge {

// The entry text from "@" to the closing "}" (no newline after), laid out by
// `layout_entry` with `config`; the type name is `bib_type_name` for BibLaTeX,
// the key as for BibTeX (`entry_write_key`).
//
// Dates: a date field of the entry gives date = {year[-month[-day]]} at its
// position (numeric month and day zero-padded to two digits, other months as
// stored; a day that is not a number is left out; nothing without a year),
// or, when its text is a range ("1984/1986"), both ends joined by "/". When it gave nothing,
// the year and month fields give one date = {year[-MM]} after all other fields, from the last year
// field and the last month field (normalised with `normalize_biblatex_month`; an unrecognised month
// is left out). When the date field did give a date, year and month fields are not written, so an
// entry never carries two dates. Authors and editors are written once, from
// the parsed lists, at their first field.
[[nodiscard]] std::string write_biblatex(const GenericEntry& entry, const FormatConfig& config);

// A month as two digits "01" to "12": from a decimal number 1 to 12 (optional
// leading "+"), or from an English month name by its first three letters
// (ASCII case ignored). White space around the value is ignored. Nothing for
// anything else ("Spring", "13", "").
[[nodiscard]] std::optional<std::string> normalize_biblatex_month(std::string_view value);

}  // namespace citeforge

// RIS, the line-oriented tagged format of reference managers: each line is a
// tag, "-" and a value, and a record ends with an ER line.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "model/generic_entry.hpp"

namespace citeforge {

// The records of a RIS text, in order. Never fails: a line that is not
// "TAG - value", an unknown tag or type code, a serial number that is neither
// ISBN nor ISSN, an ER line with content, a last record without ER, and
// conflicting years, months or pages are reported through `emit_warning` and
// reading goes on. Lines end at line feeds; a carriage return before the line
// feed and a byte-order mark at the start of the text are dropped.
//
// Each record becomes an entry whose key is its ID (none without one):
// authors (AU) and editors (A2) go to the name lists, PY/Y1/DA to the date,
// SP/EP to one Pages field, the container tags (JF, JO, T2, BT) by the type
// read so far (journal for JOUR, series for BOOK, book title otherwise: CONF
// is a paper in proceedings), and presence fields for authors, editors and
// date come first in `fields`. SN is an ISBN or ISSN when it is one, or when
// it holds some among other text ("0001-0782 (print), 1557-7317
// (electronic)"), kept whole; a check digit may be "x".
[[nodiscard]] std::vector<GenericEntry> parse_ris(std::string_view text);

// One record: the TY line, the ID line with the key (when the entry has
// one), one line per field in the entry's order (a page range split at its
// hyphens or en dash into SP and EP), an SN
// line "prefix:eprint" when the entry has both archive prefix and e-print,
// and "ER  - " with its line feed. Each line is the tag, "  - " and the value.
// A line break inside a value is written as one space, since RIS has no way
// to continue a value on the next line. Fields RIS has no tag for are
// skipped; one with an unknown name warns "RIS: skipping field `{name}` (no
// RIS tag for it)", once per name for all records written with one
// `skipped_names` (a large file would otherwise repeat the line for every
// entry). As in the .bib writers, authors and editors are written
// once, at their first field, and a date field with a year is the entry's one
// date: year fields are then not written, and otherwise only the last year
// field is, with a DA line "year/MM" when a month field names a month.
[[nodiscard]] std::string write_ris_entry(const GenericEntry& entry);
[[nodiscard]] std::string write_ris_entry(const GenericEntry& entry,
                                          std::unordered_set<std::string>& skipped_names);

}  // namespace citeforge

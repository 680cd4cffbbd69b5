// The entry normaliser: brings an entry fetched from an online service into
// the house style the check rules enforce, before it is written out. Used by
// `doi-to` for .bib output and by the sync engine on every candidate (and, in
// merge mode, on the original entry). It sits above the check rules because it
// applies their canonical forms: eponym dashes, look-alike characters and word
// protection in titles, collapsed white space, journal and publisher names,
// page-range separators, places with their state or country, and initials.
#pragma once

#include "config/config.hpp"
#include "model/generic_entry.hpp"

namespace citeforge::sync {

// Changes `entry` in place, driven by `config` and the dialect it will be
// written in (`biblatex`). Never fails: a lookup that finds nothing leaves
// the text as it was. Field by field, in order:
// - Title: eponyms joined by "--" ("Newton-Raphson" and "Newton - Raphson"
//   give "Newton--Raphson" where no letter or digit touches the name),
//   look-alike characters replaced by their ASCII spelling, words that need
//   protection enclosed in braces, white space collapsed;
// - Subtitle, Institution, Abstract, Note: white space collapsed;
// - JournalTitle: for BibTeX the table's abbreviation or full name, as
//   `journal-abbreviation` asks, when the journal is known; white space
//   collapsed either way;
// - Pages: the separator of a page range replaced by `page-range-separator`;
// - Publisher: the canonical name when known; white space collapsed;
// - Doi: the normalised DOI;
// - Place: with `location-style` WithState, a known place completed with its
//   state or country.
// For BibLaTeX, the first journal or short-journal field is then looked up:
// when known, the first JournalTitle gets the full name and the first
// ShortJournal the abbreviation, a ShortJournal field being appended when
// there is none. With `given-name-style` Abbreviated, every author's and
// editor's given name is reduced to initials ("Jean-Luc" gives "J.-L.").
// Other fields, family names and suffixes are not touched.
void normalize_entry(GenericEntry& entry, const LintConfig& config, bool biblatex);

// The title steps alone: eponym dashes, look-alike characters, protection,
// white space.
[[nodiscard]] std::string normalize_title(std::string_view title);

}  // namespace citeforge::sync

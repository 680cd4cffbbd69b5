/*
 * Converts one GenericEntry into BibTeX text, passing every value through unicode_to_tex. It
 * defines the field names, the key rule and the person-list helper that the BibLaTeX writer also
 * uses. Before the field loop, write_bibtex decides where year and month come from: the date field
 * when it yields a year, otherwise the year and month fields. Each of those is written once, at
 * the position of its first field (found by first_of) and with the value of its last (found by
 * last_of). is_bare_token decides whether a month may stand unbraced.
 */
#include "io/bibtex.hpp"

#include <array>
#include <utility>
#include <vector>

#include "base/warning.hpp"
#include "io/layout.hpp"
#include "io/utils.hpp"
#include "model/entry_key.hpp"
#include "text/tex.hpp"
#include "model/months.hpp"

namespace citeforge {
namespace {


// A month value that can stand unbraced: a number, or one of the month
// names every BibTeX style defines. Any other word would be an abbreviation
// the output does not define, and a value such as "September 22 - 26" would
// break the entry.
bool is_bare_token(std::string_view value) {
  if (value.empty()) return false;
  bool all_digits = true;
  // Example: "09" is all digits and may stand bare. An empty value already returned false above.
  for (char c : value) all_digits = all_digits && is_ascii_digit(c);
  if (all_digits) return true;
  for (std::string_view month : kMonthMacros) {
    // Example: "SEP" matches as well as "sep".
    if (equals_ignore_ascii_case(value, month)) return true;
  }
  return false;
}

// The number 1 to 12 of a month written as a decimal number, or nothing.
std::optional<std::uint64_t> month_number(std::string_view text) {
  const auto number = parse_unsigned(text);
  // Both "0" and "13" give nothing, which later sends a date month to the warning.
  if (number && *number >= 1 && *number <= 12) return number;
  return std::nullopt;
}

// Index of the first field of `kind`, or fields.size().
std::size_t first_of(const GenericEntry& entry, FieldKind kind) {
  for (std::size_t i = 0; i < entry.fields.size(); ++i) {
    if (entry.fields[i].first.kind == kind) return i;
  }
  return entry.fields.size();
}

// Value of the last field of `kind` (callers know there is one).
const std::string& last_of(const GenericEntry& entry, FieldKind kind) {
  std::size_t found = entry.fields.size();
  for (std::size_t i = 0; i < entry.fields.size(); ++i) {
    // The index is overwritten on each match, so it ends at the last one.
    if (entry.fields[i].first.kind == kind) found = i;
  }
  return entry.fields[found].second;
}

}  // namespace

std::optional<std::string_view> shared_bib_field_name(FieldKind kind) {
  switch (kind) {
    case FieldKind::Title:
      return "title";
    case FieldKind::Subtitle:
      return "subtitle";
    case FieldKind::BookTitle:
      return "booktitle";
    case FieldKind::Series:
      return "series";
    case FieldKind::Institution:
      return "institution";
    case FieldKind::ArchiveEprint:
      return "eprint";
    case FieldKind::Volume:
      return "volume";
    case FieldKind::Issue:
      return "number";
    case FieldKind::Pages:
      return "pages";
    case FieldKind::Chapter:
      return "chapter";
    case FieldKind::Publisher:
      return "publisher";
    case FieldKind::Issn:
      return "issn";
    case FieldKind::Isbn:
      return "isbn";
    case FieldKind::Url:
      return "url";
    case FieldKind::Abstract:
      return "abstract";
    case FieldKind::Keywords:
      return "keywords";
    case FieldKind::Note:
      return "note";
    case FieldKind::Doi:
      return "doi";
    case FieldKind::Language:
      return "language";
    case FieldKind::Source:
      return "source";
    default:
      return std::nullopt;
  }
}

std::string entry_write_key(const GenericEntry& entry) {
  // An existing key is cleaned the same way as a generated one.
  std::string key = entry.key ? *entry.key : generate_key(entry.authors, entry.year());
  // A generated key carries the year text as written ("submitted for
  // publication"), and CSL-JSON ids are free text; these characters would end
  // the key early or break the entry.
  for (char& c : key) {
    // Example: "Smith 2020,a" becomes "Smith_2020_a".
    if (is_ascii_space(c) || c == ',' || c == '{' || c == '}') c = '_';
  }
  return key;
}

std::string join_person_names(const std::vector<PersonName>& names) {
  std::string out;
  for (const PersonName& name : names) {
    // The separator goes only between names; an empty list gives "".
    if (!out.empty()) out += " and ";
    out += format_bib_person_name(name);
  }
  return out;
}

std::optional<std::pair<std::string_view, std::string>> PersonListFields::take(
    const GenericEntry& entry, FieldKind kind) {
  const bool authors = kind == FieldKind::Authors;
  // A reference to the member flag, so the assignment below marks the right list.
  bool& done = authors ? authors_done_ : editors_done_;
  const std::vector<PersonName>& names = authors ? entry.authors : entry.editors;
  if (done) return std::nullopt;
  // The flag is set before the emptiness check, so every later field of the same kind yields
  // nothing, even when the list is empty.
  done = true;
  if (names.empty()) return std::nullopt;
  return std::pair{authors ? std::string_view("author") : std::string_view("editor"),
                   join_person_names(names)};
}

std::string write_bibtex(const GenericEntry& entry, const FormatConfig& config) {
  const bool date_wins = date_field_has_year(entry);
  // A date without a year still gives its month; month fields then stay out.
  const bool has_date_field = first_of(entry, FieldKind::DatePublished) < entry.fields.size();
  // Example: a date field holding only month "5" gives date_wins false and date_month 5. The month
  // then comes from the date, and the year from the year fields.
  const std::optional<std::uint64_t> date_month = has_date_field && entry.date && entry.date->month
                                                      ? month_number(*entry.date->month)
                                                      : std::nullopt;
  const bool month_fields_used = !date_wins && !date_month;
  const std::size_t first_year = first_of(entry, FieldKind::Year);
  const std::size_t first_month = first_of(entry, FieldKind::Month);
  // An Eid is written as pages only when the entry has no pages field.
  const bool has_pages = first_of(entry, FieldKind::Pages) < entry.fields.size();
  PersonListFields person_lists;
  bool date_done = false;

  std::vector<OutputField> out;
  out.reserve(entry.fields.size());
  const auto add = [&out](std::string_view name, std::string_view value, bool braced = true) {
    out.push_back({std::string(name), unicode_to_tex(value), braced});
  };

  for (std::size_t i = 0; i < entry.fields.size(); ++i) {
    const auto& [key, value] = entry.fields[i];
    if (const auto shared = shared_bib_field_name(key.kind)) {
      add(*shared, value);
      continue;
    }
    switch (key.kind) {
      case FieldKind::Authors:
      case FieldKind::Editors:
        if (auto names = person_lists.take(entry, key.kind)) add(names->first, names->second);
        break;
      case FieldKind::JournalTitle:
        add("journal", value);
        break;
      case FieldKind::ShortJournal:
        // BibTeX has no field for a short journal title, so it is dropped.
        break;
      case FieldKind::ArchivePrefix:
        add("archivePrefix", value);
        break;
      case FieldKind::ArchivePrimaryClass:
        add("primaryClass", value);
        break;
      case FieldKind::Eid:
        if (!has_pages) add("pages", value);
        break;
      case FieldKind::Place:
        add("address", value);
        break;
      case FieldKind::Year:
        // Example: year "2019" followed later by year "2020" gives one year = {2020}, at the place
        // of the first.
        if (!date_wins && i == first_year) add("year", last_of(entry, FieldKind::Year));
        break;
      case FieldKind::Month:
        if (month_fields_used && i == first_month) {
          const std::string& month = last_of(entry, FieldKind::Month);
          // The bare test runs on the TeX form, since that is what is written. "sep" stays bare,
          // while "September 22 - 26" is braced.
          add("month", month, !is_bare_token(unicode_to_tex(month)));
        }
        break;
      case FieldKind::DatePublished: {
        // Only the first date field is used; later date fields are skipped.
        if (date_done || !entry.date) break;
        date_done = true;
        const PartialDate& date = *entry.date;
        if (date.year) add("year", *date.year);
        if (date_month) {
          // The month number picks the macro name, e.g. 5 gives kMonthMacros[4], which is written
          // unbraced so the style expands it.
          add("month", kMonthMacros[*date_month - 1], false);
        } else if (date.month) {
          // A month that is present but not 1 to 12 is reported and left out, and the month fields
          // stay unused only if the date had a year.
          emit_warning("Ignoring implausible month `" + *date.month + "`\n");
        }
        break;
      }
      case FieldKind::Unknown:
        add(key.name, value);
        break;
      default:
        internal_error("every field kind has a BibTeX name");
    }
  }
  // The key goes through the same cleaning as in the BibLaTeX writer.
  return layout_entry(bib_type_name(entry, Dialect::BibTeX), entry_write_key(entry), std::move(out),
                      config);
}

}  // namespace citeforge

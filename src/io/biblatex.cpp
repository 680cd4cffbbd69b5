/*
 * Turns one GenericEntry into BibLaTeX .bib text. write_biblatex walks the fields in stored order,
 * gives shared kinds their name from shared_bib_field_name and the BibLaTeX-specific kinds their
 * own, and hands the collected OutputField list to layout_entry. A date comes from one of two
 * sources: the first date field, through date_text or as a range, or else the year and month
 * fields, which are held aside and become a single date after the loop. normalize_biblatex_month
 * reduces those month fields to two digits.
 */
#include "io/biblatex.hpp"

#include <array>
#include <utility>
#include <vector>

#include "io/bibtex.hpp"
#include "io/layout.hpp"
#include "io/utils.hpp"
#include "model/months.hpp"

namespace citeforge {
namespace {


// A number with at least two digits.
std::string padded(std::uint64_t n) { return n < 10 ? "0" + std::to_string(n) : std::to_string(n); }

// "{year}", "{year}-{month}" or "{year}-{month}-{DD}"; nothing without a year.
// A numeric month is padded like the day: dates read from CSL-JSON or fetched
// online carry "5", and "2020-5-07" is no date BibLaTeX accepts.
std::optional<std::string> date_text(const PartialDate& date) {
  if (!date.year) return std::nullopt;
  std::string text = *date.year;
  if (!date.month) return text;
  text += '-';
  // A month that is not a number is kept as stored, so year "2020" with month "May" gives
  // "2020-May".
  const auto month = parse_unsigned(*date.month);
  text += month ? padded(*month) : *date.month;
  if (!date.day) return text;
  // A day that is not a number drops only the day: year "2020", month "5", day "x" gives
  // "2020-05", while day "7" gives "2020-05-07".
  const auto day = parse_unsigned(*date.day);
  if (!day) return text;
  text += '-';
  text += padded(*day);
  return text;
}

}  // namespace

std::optional<std::string> normalize_biblatex_month(std::string_view value) {
  const std::string_view trimmed = trim_unicode(value);
  // A numeric value returns here either way, so "13" gives nothing and is never compared with
  // month names.
  if (const auto number = parse_unsigned(trimmed)) {
    if (*number >= 1 && *number <= 12) return padded(*number);
    return std::nullopt;
  }
  // The first three characters, not bytes: a non-ASCII letter among them
  // simply matches no month.
  std::string prefix;
  std::size_t pos = 0;
  for (int taken = 0; taken < 3 && pos < trimmed.size(); ++taken) {
    // Example: "September" gives the prefix "sep", which matches index 8 and yields "09"; "Ma"
    // gives "ma" and matches nothing.
    const std::size_t length = decode_utf8(trimmed, pos).length;
    for (std::size_t i = 0; i < length; ++i) prefix += ascii_lower(trimmed[pos + i]);
    pos += length;
  }
  // Index i of kMonthMacros stands for month i + 1.
  for (std::size_t i = 0; i < kMonthMacros.size(); ++i) {
    if (prefix == kMonthMacros[i]) return padded(i + 1);
  }
  return std::nullopt;
}

std::string write_biblatex(const GenericEntry& entry, const FormatConfig& config) {
  PersonListFields person_lists;
  bool date_written = false;
  std::optional<std::string> year;
  std::optional<std::string> month;

  std::vector<OutputField> out;
  // The extra slot is for the date that may be appended after the loop.
  out.reserve(entry.fields.size() + 1);
  const auto add = [&out](std::string_view name, std::string_view value) {
    out.push_back({std::string(name), std::string(value), true});
  };

  for (const auto& [key, value] : entry.fields) {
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
        add("journaltitle", value);
        break;
      case FieldKind::ShortJournal:
        add("shortjournal", value);
        break;
      case FieldKind::ArchivePrefix:
        add("eprinttype", value);
        break;
      case FieldKind::ArchivePrimaryClass:
        add("eprintclass", value);
        break;
      case FieldKind::Eid:
        add("eid", value);
        break;
      case FieldKind::Place:
        add("location", value);
        break;
      case FieldKind::DatePublished:
        // Only the first date field that yields text counts. Without a parsed entry.date, every
        // date field is skipped, and the year and month fields then decide.
        if (date_written || !entry.date) break;
        // A range whose start has no year falls back to the parsed entry.date. "1984/" stays
        // "1984/".
        if (const auto range = parse_date_range(value); range && date_text(range->start)) {
          // A range keeps both ends ("1984/1986"); an open end stays open.
          std::string text = *date_text(range->start) + "/";
          if (range->end) text += date_text(*range->end).value_or("");
          add("date", text);
          date_written = true;
        } else if (auto text = date_text(*entry.date)) {
          add("date", *text);
          date_written = true;
        }
        break;
      case FieldKind::Year:
        // Each assignment overwrites the previous one, so the last field wins. A later
        // unrecognised month also clears an earlier valid one.
        year = value;
        break;
      case FieldKind::Month:
        month = normalize_biblatex_month(value);
        break;
      case FieldKind::Unknown:
        add(key.name, value);
        break;
      default:
        internal_error("every field kind has a BibLaTeX name");
    }
  }
  // Example: year "2020" with month "May" (normalised to "05") gives date = {2020-05}, placed
  // after every other field.
  if (year && !date_written) {
    if (month) {
      add("date", *year + "-" + *month);
    } else {
      add("date", *year);
    }
  }
  return layout_entry(bib_type_name(entry, Dialect::BibLaTeX), entry_write_key(entry),
                      std::move(out), config);
}

}  // namespace citeforge

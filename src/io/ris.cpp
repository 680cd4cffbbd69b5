/*
 * Converts between RIS text and GenericEntry records in both directions. `parse_ris` splits the
 * text into lines, matches each one as "TAG - value" and groups the pairs into records ending at
 * ER; `entry_from_record` then maps tags to fields, names, a partial date and pages, warning on
 * unknown or conflicting input. The records hold string_views into the input text until
 * `entry_from_record` copies them out. The reader puts empty Authors, Editors and DatePublished
 * marker fields at the front, and `write_ris_entry` writes name lists and the date where it meets
 * those markers while it walks the fields in order.
 */
#include "io/ris.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "base/warning.hpp"
#include "io/biblatex.hpp"
#include "io/utils.hpp"
#include "text/regex.hpp"
#include "text/tex.hpp"

namespace citeforge {
namespace {

using Pair = std::pair<std::string_view, std::string_view>;

// The first `count` characters of `text` (whole UTF-8 characters).
std::string_view first_chars(std::string_view text, std::size_t count) {
  // Steps by the byte length of each decoded character, so a cut never splits a multi-byte
  // character; a count larger than the text returns all of it, since substr clamps.
  std::size_t pos = 0;
  for (std::size_t taken = 0; taken < count && pos < text.size(); ++taken) {
    pos += decode_utf8(text, pos).length;
  }
  return text.substr(0, pos);
}

std::optional<EntryType> ris_type(std::string_view code) {
  struct Row {
    std::string_view code;
    EntryType type;
  };
  // Codes must match exactly as written, case included. Some codes share a type, so a round trip
  // changes them: EBOOK reads as Book and is written back as BOOK, and CHAPTER comes back as CHAP.
  static constexpr Row kRows[] = {
      {"JOUR", EntryType::Article},     {"BOOK", EntryType::Book},
      {"EBOOK", EntryType::Book},       {"CHAP", EntryType::InBook},
      {"CHAPTER", EntryType::InBook},   {"CONF", EntryType::InProceedings},
      {"DATA", EntryType::Dataset},     {"RPRT", EntryType::TechReport},
      {"THES", EntryType::Thesis},      {"WEB", EntryType::Online},
      {"GEN", EntryType::Misc},         {"STD", EntryType::Misc},
      {"UNPB", EntryType::Unpublished}, {"UNPD", EntryType::Unpublished},
  };
  for (const Row& row : kRows) {
    if (row.code == code) return row.type;
  }
  return std::nullopt;
}

std::string_view ris_code(std::optional<EntryType> type) {
  // Several types share a code, so a round trip can change the type: Proceedings is written as
  // CONF and reads back as InProceedings, and PhdThesis reads back as Thesis.
  if (!type) return "GEN";
  switch (*type) {
    case EntryType::Article:
      return "JOUR";
    case EntryType::Book:
      return "BOOK";
    case EntryType::Dataset:
      return "DATA";
    case EntryType::Proceedings:
    case EntryType::InProceedings:
      return "CONF";
    case EntryType::InCollection:
    case EntryType::InBook:
      return "CHAP";
    case EntryType::TechReport:
      return "RPRT";
    case EntryType::PhdThesis:
    case EntryType::MastersThesis:
    case EntryType::Thesis:
      return "THES";
    case EntryType::Online:
      return "WEB";
    case EntryType::Unpublished:
      return "UNPB";
    case EntryType::Misc:
      return "GEN";
  }
  // Reached only for a value outside the listed enumerators.
  return "GEN";
}

// Where a container title goes for the type read so far.
FieldKind container_kind(std::optional<EntryType> type) {
  // Depends on the TY read so far, so a JF line that comes before TY in a record lands in
  // BookTitle, not JournalTitle.
  if (type == EntryType::Article) return FieldKind::JournalTitle;
  if (type == EntryType::Book || type == EntryType::Proceedings) return FieldKind::Series;
  return FieldKind::BookTitle;
}

std::optional<std::string> non_empty(std::string_view text) {
  if (text.empty()) return std::nullopt;
  return std::string(text);
}

// A start or end page; a second, different value replaces the first.
void set_page(std::optional<std::string>& page, std::string_view value, std::string_view tag) {
  // Warns only when the two values differ; in either case the latest value is kept.
  if (page && *page != value) {
    emit_warning("RIS.loads(): Entry has multiple different values for " + std::string(tag) +
                 ".\n");
  }
  page = std::string(value);
}

GenericEntry entry_from_record(const std::vector<Pair>& record) {
  // A check digit X may be written in lower case.
  static const Regex kIsbn10(R"(^(?:\d[- ]?){9}[\dXx]$)");
  static const Regex kIsbn13(R"(^97[89](?:[- ]?\d){10}$)");
  static const Regex kIssn(R"(\d{4}-?\d{3}[\dXx])");
  // Numbers inside a longer value, such as "0001-0782 (print), 1557-7317
  // (electronic)"; digits on either side belong to some other number.
  static const Regex kIsbnInside(
      R"((?:^|\D)(?:97[89](?:[- ]?\d){10}|(?:\d[- ]?){9}[\dXx])(?:$|\D))");
  static const Regex kIssnInside(R"((?:^|\D)\d{4}-?\d{3}[\dXx](?:$|[^\d]))");

  GenericEntry entry;
  std::optional<std::string> start_page;
  std::optional<std::string> end_page;
  // Fields are appended in record order, so the entry keeps the order of the file's lines.
  const auto add = [&entry](FieldKind kind, std::string_view value) {
    entry.fields.emplace_back(kind, std::string(value));
  };
  // AU and A2 each carry one name, spelled as in a .bib name list.
  const auto add_name = [](std::vector<PersonName>& names, std::string_view value) {
    // Converted from TeX before name parsing; a name that is blank after conversion is dropped
    // instead of adding an empty person.
    const std::string text = tex_to_unicode(value);
    if (!trim_unicode(text).empty()) names.push_back(parse_person_name(text));
  };

  // Tags are upper case already: the line pattern admits no other.
  for (const auto& [tag, value] : record) {
    if (tag == "ID") {
      // A blank ID leaves the key unset; a later non-blank ID replaces an earlier one.
      const std::string_view key = trim_unicode(value);
      if (!key.empty()) entry.key = std::string(key);
    } else if (tag == "TY") {
      // The value is compared untrimmed and case-sensitively, so "jour" is unknown here and the
      // entry becomes Misc with a warning.
      entry.entry_type = ris_type(value);
      if (!entry.entry_type) {
        emit_warning("Warning: unknown RIS type " + std::string(value) +
                     ", treating as generic (GEN)\n");
        entry.entry_type = EntryType::Misc;
      }
    } else if (tag == "TI" || tag == "T1") {
      add(FieldKind::Title, value);
    } else if (tag == "AU") {
      add_name(entry.authors, value);
    } else if (tag == "A2") {
      add_name(entry.editors, value);
    } else if (tag == "AB" || tag == "N2") {
      add(FieldKind::Abstract, value);
    } else if (tag == "AD") {
      add(FieldKind::Institution, value);
    } else if (tag == "CY" || tag == "PP") {
      add(FieldKind::Place, value);
    } else if (tag == "DI" || tag == "DO" || tag == "DOI") {
      add(FieldKind::Doi, value);
    } else if (tag == "DS") {
      add(FieldKind::Source, value);
    } else if (tag == "IS") {
      add(FieldKind::Issue, value);
    } else if (tag == "JF" || tag == "JO" || tag == "T2" || tag == "BT") {
      // Where the container title goes depends on the type read so far.
      add(container_kind(entry.entry_type), value);
    } else if (tag == "T3") {
      add(FieldKind::Series, value);
    } else if (tag == "KW") {
      add(FieldKind::Keywords, value);
    } else if (tag == "LA") {
      add(FieldKind::Language, value);
    } else if (tag == "NO" || tag == "N1") {
      add(FieldKind::Note, value);
    } else if (tag == "PB") {
      add(FieldKind::Publisher, value);
    } else if (tag == "SE") {
      add(FieldKind::Chapter, value);
    } else if (tag == "VL" || tag == "VO") {
      add(FieldKind::Volume, value);
    } else if (tag == "UR") {
      add(FieldKind::Url, value);
    } else if (tag == "SN") {
      // Whole-value ISBN-10 and ISBN-13 are tried first, then a whole ISSN, then numbers embedded
      // in longer text. For "0001-0782 (print), 1557-7317 (electronic)" no whole pattern fits and
      // no ten-digit run exists, so kIssnInside matches and the field becomes Issn. The stored
      // value is the untrimmed original.
      const std::string_view trimmed = trim_unicode(value);
      const re2::StringPiece piece(trimmed.data(), trimmed.size());
      if (RE2::FullMatch(piece, *kIsbn10) || RE2::FullMatch(piece, *kIsbn13)) {
        add(FieldKind::Isbn, value);
      } else if (RE2::FullMatch(piece, *kIssn)) {
        add(FieldKind::Issn, value);
      } else if (RE2::PartialMatch(piece, *kIsbnInside)) {
        add(FieldKind::Isbn, value);  // several numbers, kept together
      } else if (RE2::PartialMatch(piece, *kIssnInside)) {
        add(FieldKind::Issn, value);
      } else {
        emit_warning("Warning: ignoring unrecognized RIS serial number \"" + std::string(value) +
                     "\"\n");
      }
    } else if (tag == "PY" || tag == "Y1") {
      // The first PY or Y1 creates the date; a later one replaces the year, warning only when the
      // value differs.
      if (!entry.date) {
        entry.date.emplace().year = std::string(value);
      } else {
        if (entry.date->year && *entry.date->year != value) {
          emit_warning("RIS.loads(): Overriding year value\n");
        }
        entry.date->year = std::string(value);
      }
    } else if (tag == "DA") {
      // A slashed DA replaces the whole date, including a year set earlier by PY. For "2019//" the
      // loop sees "2019", "" and ""; the condition pos <= size lets the empty third part be read.
      // A DA without a slash is taken as the month, stored as written.
      if (value.find('/') != std::string_view::npos) {
        // year/month/day; an empty part (as in "2019//") counts as missing.
        PartialDate date;
        std::size_t pos = 0;
        for (int part = 0; part < 3 && pos <= value.size(); ++part) {
          std::size_t slash = value.find('/', pos);
          if (slash == std::string_view::npos) slash = value.size();
          const std::string_view piece = value.substr(pos, slash - pos);
          if (part == 0) date.year = non_empty(piece);
          if (part == 1) date.month = normalize_biblatex_month(piece);
          if (part == 2) date.day = non_empty(piece);
          pos = slash + 1;
        }
        entry.date = std::move(date);
      } else if (!entry.date) {
        entry.date.emplace().month = std::string(value);
      } else {
        if (entry.date->month && *entry.date->month != value) {
          emit_warning("RIS.loads(): Overriding month value\n");
        }
        entry.date->month = std::string(value);
      }
    } else if (tag == "SP") {
      set_page(start_page, value, "SP");
    } else if (tag == "EP") {
      set_page(end_page, value, "EP");
    } else {
      emit_warning("Warning: ignoring unknown RIS tag " + std::string(tag) + "\n");
    }
  }

  // SP 12 with EP 19 gives "12-19"; an EP alone gives "-19", which the writer splits back into EP
  // only.
  if (start_page && end_page) {
    add(FieldKind::Pages, *start_page + "-" + *end_page);
  } else if (start_page) {
    add(FieldKind::Pages, *start_page);
  } else if (end_page) {
    add(FieldKind::Pages, "-" + *end_page);
  }

  // Empty marker fields, inserted before all others so that the writer emits AU, A2 and PY before
  // the remaining tags in record order.
  std::vector<std::pair<FieldKey, std::string>> front;
  if (!entry.authors.empty()) front.emplace_back(FieldKind::Authors, "");
  if (!entry.editors.empty()) front.emplace_back(FieldKind::Editors, "");
  if (entry.date) front.emplace_back(FieldKind::DatePublished, "");
  entry.fields.insert(entry.fields.begin(), std::make_move_iterator(front.begin()),
                      std::make_move_iterator(front.end()));
  return entry;
}

// Appends one line "TAG  - value\n". RIS values end at the line end, so a
// line break in the value (with the blanks around it) becomes one space.
void append_line(std::string& out, std::string_view tag, std::string_view value) {
  // "Line one \n  line two" becomes "Line one line two"; a break at the very start or end of the
  // value adds no space, so "abc\n" becomes "abc".
  out += tag;
  out += "  - ";
  std::size_t pos = 0;
  while (pos < value.size()) {
    const std::size_t brk = value.find_first_of("\r\n", pos);
    if (brk == std::string_view::npos) {
      out.append(value.substr(pos));
      break;
    }
    std::size_t before = brk;
    while (before > pos && (value[before - 1] == ' ' || value[before - 1] == '\t')) --before;
    out.append(value.substr(pos, before - pos));
    std::size_t after = brk;
    while (after < value.size() && is_ascii_space(value[after])) ++after;
    if (before > 0 && after < value.size()) out += ' ';
    pos = after;
  }
  out += '\n';
}

}  // namespace

std::vector<GenericEntry> parse_ris(std::string_view text) {
  // Tags are upper-case letters and digits, with optional blanks around the hyphen, so both "TY  -
  // JOUR" and "TY-JOUR" match; the value keeps any trailing blanks. A leading UTF-8 byte order
  // mark is skipped first.
  static const Regex kLine(R"(^(?P<key>[A-Z0-9]+)\s*-\s*(?P<value>.*)$)");
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);

  std::vector<std::vector<Pair>> records;
  std::vector<Pair> current;
  std::size_t line_number = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    // Counts blank and unparsed lines too, so warnings name the line as it appears in the file.
    ++line_number;
    std::size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) nl = text.size();
    std::string_view line = text.substr(pos, nl - pos);
    pos = nl + 1;
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (trim_unicode(line).empty()) continue;

    re2::StringPiece tag;
    re2::StringPiece value;
    // A line that is not "TAG - value" is skipped with a warning that shows its first ten
    // characters; it does not end the record.
    if (!RE2::FullMatch(re2::StringPiece(line.data(), line.size()), *kLine, &tag, &value)) {
      emit_warning("Warning: Failed to parse RIS line " + std::to_string(line_number) + " (" +
                   std::string(first_chars(line, 10)) + "...)\n");
      continue;
    }
    const std::string_view tag_text(tag.data(), tag.size());
    const std::string_view value_text(value.data(), value.size());
    // ER closes the record even when no tag came before it, so two ER lines in a row give an entry
    // with no fields.
    if (tag_text == "ER") {
      if (!trim_unicode(value_text).empty()) {
        emit_warning("Warning: RIS entry end tag (ER) on line " + std::to_string(line_number) +
                     " had content: \"" + std::string(value_text) + "\"\n");
      }
      records.push_back(std::move(current));
      current.clear();
    } else {
      current.emplace_back(tag_text, value_text);
    }
  }
  // A record left open at the end of the text is kept, with a warning.
  if (!current.empty()) {
    emit_warning("Warning: Final RIS entry missing 'ER' tag. Appending partial entry.\n");
    records.push_back(std::move(current));
  }

  std::vector<GenericEntry> entries;
  entries.reserve(records.size());
  for (const auto& record : records) entries.push_back(entry_from_record(record));
  return entries;
}

std::string write_ris_entry(const GenericEntry& entry) {
  // A fresh set for each call, so every unknown field name warns again; callers that share one set
  // across entries get one warning per name.
  std::unordered_set<std::string> skipped_names;
  return write_ris_entry(entry, skipped_names);
}

std::string write_ris_entry(const GenericEntry& entry,
                            std::unordered_set<std::string>& skipped_names) {
  std::string out;
  append_line(out, "TY", ris_code(entry.entry_type));
  // The key, so that a .bib file made from this record cites as before.
  if (entry.key && !entry.key->empty()) append_line(out, "ID", *entry.key);

  const std::optional<std::string_view> title = entry.field(FieldKind::Title);
  const std::optional<std::string_view> subtitle = entry.field(FieldKind::Subtitle);
  // When date_field_has_year holds, Year fields are skipped and the DatePublished marker supplies
  // PY. Otherwise only the last Year field is written, so duplicate years give a single PY.
  const bool date_wins = date_field_has_year(entry);
  std::size_t last_year = entry.fields.size();
  for (std::size_t i = 0; i < entry.fields.size(); ++i) {
    if (entry.fields[i].first.kind == FieldKind::Year) last_year = i;
  }
  bool authors_done = false;
  bool editors_done = false;
  bool date_done = false;
  // Point into entry.fields; they are written together as one SN line after the loop, and only
  // when both are present.
  const std::string* archive_prefix = nullptr;
  const std::string* archive_eprint = nullptr;

  for (std::size_t i = 0; i < entry.fields.size(); ++i) {
    const auto& [key, value] = entry.fields[i];
    switch (key.kind) {
      case FieldKind::Authors:
        // The flag keeps a repeated marker from writing the list twice; names appear at the
        // marker's position among the fields.
        if (!authors_done) {
          for (const PersonName& name : entry.authors)
            append_line(out, "AU", format_person_name(name));
        }
        authors_done = true;
        break;
      case FieldKind::Editors:
        if (!editors_done) {
          for (const PersonName& name : entry.editors)
            append_line(out, "A2", format_person_name(name));
        }
        editors_done = true;
        break;
      case FieldKind::Title:
        // A title with a subtitle is written as one TI, "Title: Subtitle"; the Subtitle case
        // writes its own TI only when there is no title.
        if (subtitle) {
          append_line(out, "TI", value + ": " + std::string(*subtitle));
        } else {
          append_line(out, "TI", value);
        }
        break;
      case FieldKind::Subtitle:
        if (!title) append_line(out, "TI", value);
        break;
      case FieldKind::JournalTitle:
      case FieldKind::BookTitle:
        append_line(out, "T2", value);
        break;
      case FieldKind::Series:
        append_line(out, "T3", value);
        break;
      case FieldKind::Institution:
        append_line(out, "AD", value);
        break;
      case FieldKind::Volume:
        append_line(out, "VL", value);
        break;
      case FieldKind::Issue:
        append_line(out, "IS", value);
        break;
      case FieldKind::Pages: {
        // "12--19" and "12–19" (en dash) give SP 12 and EP 19; "e1234" only SP.
        static constexpr std::string_view kEnDash = "\u2013";
        std::string_view start = value;
        std::string_view end;
        const std::size_t hyphen = value.find('-');
        const std::size_t en_dash = value.find(kEnDash);
        // std::min picks the earlier of the two separators, with npos meaning none. "-19" gives an
        // empty start, so only EP 19 is written.
        if (const std::size_t dash = std::min(hyphen, en_dash); dash != std::string::npos) {
          start = std::string_view(value).substr(0, dash);
          end = std::string_view(value).substr(dash);
          while (end.starts_with('-') || end.starts_with(kEnDash)) {
            end.remove_prefix(end.starts_with('-') ? 1 : kEnDash.size());
          }
        }
        start = trim_unicode(start);
        end = trim_unicode(end);
        if (!start.empty()) append_line(out, "SP", start);
        if (!end.empty()) append_line(out, "EP", end);
        break;
      }
      case FieldKind::Chapter:
        append_line(out, "SE", value);
        break;
      case FieldKind::Publisher:
        append_line(out, "PB", value);
        break;
      case FieldKind::Issn:
      case FieldKind::Isbn:
        append_line(out, "SN", value);
        break;
      case FieldKind::Url:
        append_line(out, "UR", value);
        break;
      case FieldKind::Abstract:
        append_line(out, "AB", value);
        break;
      case FieldKind::Keywords:
        append_line(out, "KW", value);
        break;
      case FieldKind::Note:
        append_line(out, "N1", value);
        break;
      case FieldKind::Doi:
        append_line(out, "DO", value);
        break;
      case FieldKind::Language:
        append_line(out, "LA", value);
        break;
      case FieldKind::Place:
        append_line(out, "CY", value);
        break;
      case FieldKind::DatePublished: {
        // A date without a year writes nothing, not even its month; with a month, DA is
        // "year/month" or "year/month/day".
        if (date_done || !entry.date) break;
        date_done = true;
        const PartialDate& date = *entry.date;
        if (!date.year) break;
        append_line(out, "PY", *date.year);
        if (date.month) {
          std::string da = *date.year + "/" + *date.month;
          if (date.day) da += "/" + *date.day;
          append_line(out, "DA", da);
        }
        break;
      }
      case FieldKind::Year:
        // The Month field is written as DA only when normalize_biblatex_month yields a value;
        // otherwise only PY is written.
        if (!date_wins && i == last_year) {
          append_line(out, "PY", value);
          // The month of a month field goes with the year, as DA does.
          const auto month = entry.field(FieldKind::Month);
          if (const auto number = month ? normalize_biblatex_month(*month) : std::nullopt) {
            append_line(out, "DA", value + "/" + *number);
          }
        }
        break;
      case FieldKind::Source:
        append_line(out, "DS", value);
        break;
      case FieldKind::ArchivePrefix:
        archive_prefix = &value;
        break;
      case FieldKind::ArchiveEprint:
        archive_eprint = &value;
        break;
      // These kinds have no tag here and are dropped without a warning; Month is written only
      // through the Year case above.
      case FieldKind::ShortJournal:
      case FieldKind::ArchivePrimaryClass:
      case FieldKind::Eid:
      case FieldKind::Month:
        break;
      case FieldKind::Unknown:
        // Warns only the first time a name is added to the set.
        if (skipped_names.insert(key.name).second) {
          emit_warning("RIS: skipping field `" + key.name + "` (no RIS tag for it)\n");
        }
        break;
    }
  }
  if (archive_prefix != nullptr && archive_eprint != nullptr) {
    // The prefix and eprint are joined with ":"; when either field repeats, the last one seen is
    // used.
    append_line(out, "SN", *archive_prefix + ":" + *archive_eprint);
  }
  // The record ends with ER followed by an empty value.
  out += "ER  - \n";
  return out;
}

}  // namespace citeforge

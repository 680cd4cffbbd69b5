/*
 * Maps entry types and field names between the BibTeX, BibLaTeX and CSL dialects and the model,
 * and parses what .bib fields hold: name lists, single person names in comma, braced, natural and
 * extended forms, and partial dates. add_bibtex_field is the entry point for one field: it
 * classifies the name with field_key_from_bibtex, using the entry type already set to place
 * container-title, then fills the parsed authors, editors or date, converts title-like values from
 * TeX, and appends the field in reading order. The formatting functions write names back in an
 * order the parser reads the same way.
 */
#include "model/generic_entry.hpp"

#include <fmt/format.h>

#include "base/error.hpp"
#include "base/utils.hpp"
#include "base/warning.hpp"
#include "model/person_name.hpp"
#include "text/regex.hpp"
#include "text/tex.hpp"
#include "text/unicode.hpp"

namespace citeforge {
namespace {

// One entry type's name in each output dialect.
struct TypeNames {
  std::string_view bibtex;
  std::string_view biblatex;
  std::string_view csl;
};

// Indexed by EntryType.
constexpr TypeNames kTypeNames[kEntryTypeCount] = {
    {"article", "article", "article-journal"},
    {"book", "book", "book"},
    {"misc", "misc", "dataset"},
    {"phdthesis", "thesis", "thesis"},
    {"mastersthesis", "thesis", "thesis"},
    {"proceedings", "proceedings", "book"},
    {"incollection", "incollection", "chapter"},
    {"phdthesis", "thesis", "thesis"},
    {"inproceedings", "inproceedings", "paper-conference"},
    {"techreport", "report", "report"},
    {"misc", "misc", "document"},
    {"misc", "misc", "webpage"},
    {"inbook", "inbook", "chapter"},
    {"unpublished", "unpublished", "manuscript"},
};

// Guards the table lookup; a value past the table is an internal error, not a warning.
const TypeNames& names_of(EntryType type) {
  const auto index = static_cast<std::size_t>(type);
  if (index >= kEntryTypeCount) internal_error("entry type out of range");
  return kTypeNames[index];
}

// Field names with a fixed kind; container-title depends on the entry type.
constexpr std::pair<std::string_view, FieldKind> kBibtexFields[] = {
    {"author", FieldKind::Authors},
    {"editor", FieldKind::Editors},
    {"date", FieldKind::DatePublished},
    {"title", FieldKind::Title},
    {"journal", FieldKind::JournalTitle},
    {"booktitle", FieldKind::BookTitle},
    {"series", FieldKind::Series},
    {"volume", FieldKind::Volume},
    {"issue", FieldKind::Issue},
    {"url", FieldKind::Url},
    {"doi", FieldKind::Doi},
    {"isbn", FieldKind::Isbn},
    {"issn", FieldKind::Issn},
    {"note", FieldKind::Note},
    {"pages", FieldKind::Pages},
    {"chapter", FieldKind::Chapter},
    {"publisher", FieldKind::Publisher},
    {"institution", FieldKind::Institution},
    {"location", FieldKind::Place},
    {"address", FieldKind::Place},
    {"year", FieldKind::Year},
    {"month", FieldKind::Month},
    {"keyword", FieldKind::Keywords},
    {"keywords", FieldKind::Keywords},
    {"archiveprefix", FieldKind::ArchivePrefix},
    {"eprint", FieldKind::ArchiveEprint},
    {"primaryclass", FieldKind::ArchivePrimaryClass},
    {"language", FieldKind::Language},
    {"abstract", FieldKind::Abstract},
};

// Splits at the commas outside braces; a stray "}" never takes the depth
// below zero.
std::vector<std::string_view> split_top_level_commas(std::string_view text) {
  std::vector<std::string_view> parts;
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '{') {
      ++depth;
    } else if (c == '}') {
      if (depth > 0) --depth;
    } else if (c == ',' && depth == 0) {
      // Example: "Doe, {Smith, Jr}, John" gives "Doe", "{Smith, Jr}" and "John"; a trailing comma
      // leaves a final empty part.
      parts.push_back(trim_unicode(text.substr(start, i - start)));
      start = i + 1;
    }
  }
  parts.push_back(trim_unicode(text.substr(start)));
  return parts;
}

// The offset of the "{" that the final "}" of `text` closes, if any.
std::optional<std::size_t> final_group_start(std::string_view text) {
  if (text.empty() || text.back() != '}') return std::nullopt;
  int depth = 0;
  // Scans backwards, counting closing braces, so the result is the start of the last balanced
  // group: for "{A}{B}" it is 3. Unbalanced text gives nothing.
  for (std::size_t i = text.size(); i-- > 0;) {
    if (text[i] == '}') {
      ++depth;
    } else if (text[i] == '{' && --depth == 0) {
      return i;
    }
  }
  return std::nullopt;
}

std::vector<std::string_view> split_unicode_words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t start = std::string_view::npos;
  for (std::size_t pos = 0; pos < text.size();) {
    const DecodedChar d = decode_utf8(text, pos);
    // Runs of spaces give no empty words; the words are views into `text`.
    if (is_unicode_space(d.cp)) {
      if (start != std::string_view::npos) words.push_back(text.substr(start, pos - start));
      start = std::string_view::npos;
    } else if (start == std::string_view::npos) {
      start = pos;
    }
    pos += d.length;
  }
  if (start != std::string_view::npos) words.push_back(text.substr(start));
  return words;
}

bool has_lowercase(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const DecodedChar d = decode_utf8(text, pos);
    // Used to tell initials such as "JA" from a given name written in mixed case.
    if (is_lowercase(d.cp)) return true;
    pos += d.length;
  }
  return false;
}

// A name the natural-order reader rejected. "Smith JA" is the family name
// followed by the given names' initials; "Hambrick GW Jr" the same with a
// generational suffix. Anything else is kept whole as a family name.
PersonName fallback_person_name(std::string_view text) {
  const std::vector<std::string_view> words = split_unicode_words(text);
  // Example: "Smith JA" gives family "Smith" and given "JA"; "Smith Ja" or a three-word name whose
  // last word is no suffix is kept whole.
  if ((words.size() == 2 || words.size() == 3) && !has_lowercase(words[1])) {
    if (words.size() == 2) return {std::string(words[0]), std::string(words[1]), std::nullopt};
    if (const auto suffix = generational_suffix(words[2])) {
      return {std::string(words[0]), std::string(words[1]), std::string(*suffix)};
    }
  }
  return {std::string(text), std::nullopt, std::nullopt};
}

// A part of a comma-separated name that is a generational suffix: BibTeX's
// "von Last, Jr, First" puts one in the middle. "II" counts here, where no
// other reading is likely; in natural order it stays with the family name.
bool is_suffix_part(std::string_view part) { return part == "II" || generational_suffix(part); }

// Type names of each dialect and the kinds they read as. Names the model has
// no kind for read as Misc, and the entry keeps the name (`type_name`).
constexpr std::pair<std::string_view, EntryType> kBibtexTypes[] = {
    {"article", EntryType::Article},
    {"book", EntryType::Book},
    {"booklet", EntryType::Misc},
    {"manual", EntryType::Misc},
    {"mastersthesis", EntryType::MastersThesis},
    {"phdthesis", EntryType::PhdThesis},
    {"proceedings", EntryType::Proceedings},
    {"inbook", EntryType::InBook},
    {"inproceedings", EntryType::InProceedings},
    {"conference", EntryType::InProceedings},
    {"incollection", EntryType::InCollection},
    {"techreport", EntryType::TechReport},
    {"misc", EntryType::Misc},
    {"unpublished", EntryType::Unpublished},
};
// BibLaTeX's regular types, its aliases and the types its standard styles
// treat as misc. Multi-volume and supplementary works read as their kind.
constexpr std::pair<std::string_view, EntryType> kBiblatexTypes[] = {
    {"article", EntryType::Article},
    {"book", EntryType::Book},
    {"mvbook", EntryType::Book},
    {"inbook", EntryType::InBook},
    {"bookinbook", EntryType::InBook},
    {"suppbook", EntryType::InBook},
    {"booklet", EntryType::Misc},
    {"collection", EntryType::Book},
    {"mvcollection", EntryType::Book},
    {"incollection", EntryType::InCollection},
    {"suppcollection", EntryType::InCollection},
    {"dataset", EntryType::Dataset},
    {"manual", EntryType::Misc},
    {"misc", EntryType::Misc},
    {"online", EntryType::Online},
    {"electronic", EntryType::Online},
    {"www", EntryType::Online},
    {"patent", EntryType::Misc},
    {"periodical", EntryType::Misc},
    {"suppperiodical", EntryType::Article},
    {"proceedings", EntryType::Proceedings},
    {"mvproceedings", EntryType::Proceedings},
    {"inproceedings", EntryType::InProceedings},
    {"conference", EntryType::InProceedings},
    {"reference", EntryType::Book},
    {"mvreference", EntryType::Book},
    {"inreference", EntryType::InCollection},
    {"report", EntryType::TechReport},
    {"techreport", EntryType::TechReport},
    {"set", EntryType::Misc},
    {"software", EntryType::Misc},
    {"thesis", EntryType::Thesis},
    {"mastersthesis", EntryType::MastersThesis},
    {"phdthesis", EntryType::PhdThesis},
    {"unpublished", EntryType::Unpublished},
    {"xdata", EntryType::Misc},
    {"artwork", EntryType::Misc},
    {"audio", EntryType::Misc},
    {"bibnote", EntryType::Misc},
    {"commentary", EntryType::Misc},
    {"image", EntryType::Misc},
    {"jurisdiction", EntryType::Misc},
    {"legislation", EntryType::Misc},
    {"legal", EntryType::Misc},
    {"letter", EntryType::Misc},
    {"movie", EntryType::Misc},
    {"music", EntryType::Misc},
    {"performance", EntryType::Misc},
    {"review", EntryType::Misc},
    {"standard", EntryType::Misc},
    {"video", EntryType::Misc},
    {"customa", EntryType::Misc},
    {"customb", EntryType::Misc},
    {"customc", EntryType::Misc},
    {"customd", EntryType::Misc},
    {"custome", EntryType::Misc},
    {"customf", EntryType::Misc},
};

// A key of the extended name format: ASCII letters, digits and "-".
bool is_name_key(std::string_view key) {
  // An empty key fails, so "=value" is not read as an extended name.
  if (key.empty()) return false;
  for (char c : key) {
    if (!is_ascii_alpha(c) && !is_ascii_digit(c) && c != '-') return false;
  }
  return true;
}

std::string join_parts(const std::vector<std::string_view>& parts, std::size_t from) {
  // Example: parts "Doe", "John", "Jr.", "PhD" from index 2 give "Jr., PhD".
  std::string out;
  for (std::size_t i = from; i < parts.size(); ++i) {
    if (i > from) out += ", ";
    out.append(parts[i]);
  }
  return out;
}

}  // namespace

std::string_view bibtex_type_name(EntryType type) { return names_of(type).bibtex; }
std::string_view biblatex_type_name(EntryType type) { return names_of(type).biblatex; }
std::string_view csl_type_name(EntryType type) { return names_of(type).csl; }
// Only BibLaTeX picks the BibLaTeX name; every other dialect gets the BibTeX one.
std::string_view bib_type_name(EntryType type, Dialect dialect) {
  return dialect == Dialect::BibLaTeX ? biblatex_type_name(type) : bibtex_type_name(type);
}

std::optional<std::string_view> GenericEntry::field(const FieldKey& wanted) const {
  // Linear scan returning the first matching field, so with duplicates the earliest read wins.
  for (const auto& [field_key, text] : fields) {
    if (field_key == wanted) return text;
  }
  return std::nullopt;
}

std::optional<std::string_view> GenericEntry::year() const {
  // An explicit Year field takes precedence over the year parsed from the date.
  if (auto text = field(FieldKind::Year)) return text;
  if (date && date->year) return *date->year;
  return std::nullopt;
}

std::vector<PersonName> parse_name_list(std::string_view text, Dialect dialect) {
  // BibTeX separates names by "and" in any letter case.
  static const Regex kSeparator(R"((?i)\s+and\s+)");
  std::vector<PersonName> names;
  // Each piece is converted from TeX before parsing; pieces that are blank afterwards, such as
  // after a trailing "and", add no name.
  const auto add_piece = [&](std::string_view piece) {
    const std::string converted = tex_to_unicode(piece);
    if (trim_unicode(converted).empty()) return;
    // In BibLaTeX the extended "family=..., given=..." form is tried first; text without "=" falls
    // through to the ordinary parser.
    if (dialect == Dialect::BibLaTeX) {
      if (auto extended = parse_extended_name(converted)) {
        // Options for the whole list ("useprefix=false") name nobody.
        if (!extended->family.empty() || extended->given) names.push_back(std::move(*extended));
        return;
      }
    }
    names.push_back(parse_person_name(converted));
  };

  re2::StringPiece input(text.data(), text.size());
  re2::StringPiece match;
  std::size_t piece_start = 0;
  // The brace depth is counted incrementally from the last counted position, so the whole list is
  // scanned once however many separators it has.
  std::size_t depth_scanned = 0;  // the brace depth is counted up to here
  int depth = 0;
  std::size_t search_from = 0;
  // search_from may equal the text size; a match there is still tried, which keeps the final piece
  // handling uniform.
  while (search_from <= text.size() &&
         kSeparator->Match(input, search_from, text.size(), RE2::UNANCHORED, &match, 1)) {
    const auto match_start = static_cast<std::size_t>(match.data() - text.data());
    const std::size_t match_end = match_start + match.size();
    for (; depth_scanned < match_start; ++depth_scanned) {
      if (text[depth_scanned] == '{') ++depth;
      if (text[depth_scanned] == '}') --depth;
    }
    // Only an "and" outside every brace group separates names.
    if (depth == 0) {
      add_piece(text.substr(piece_start, match_start - piece_start));
      piece_start = match_end;
    }
    // The search resumes after every match, including one inside braces, so its text stays in the
    // current piece.
    search_from = match_end;
  }
  // The text after the last separator, or all of it when there was none, is always the final
  // piece.
  add_piece(text.substr(piece_start));
  return names;
}

PersonName parse_person_name(std::string_view text) {
  text = trim_unicode(text);
  const std::vector<std::string_view> parts = split_top_level_commas(text);
  // Two parts read as "Family, Given" with no suffix.
  if (parts.size() == 2) return {std::string(parts[0]), std::string(parts[1]), std::nullopt};
  // BibTeX's own three-part form, "King, Jr., Martin Luther"; "Doe, John, Jr."
  // is read the other way round below.
  if (parts.size() == 3 && is_suffix_part(parts[1]) && !is_suffix_part(parts[2])) {
    PersonName name{std::string(parts[0]), std::nullopt, std::string(parts[1])};
    if (!parts[2].empty()) name.given = std::string(parts[2]);
    return name;
  }
  // Any other three or more parts read as family, given, and the rest rejoined as the suffix:
  // "Doe, John, Jr., PhD" gives suffix "Jr., PhD".
  if (parts.size() >= 3) {
    return {std::string(parts[0]), std::string(parts[1]), join_parts(parts, 2)};
  }
  // A final braced group is a protected family name: "{World Health Organization}".
  if (const auto group = final_group_start(text)) {
    const std::string_view before = trim_unicode(text.substr(0, *group));
    PersonName name{std::string(text.substr(*group)), std::nullopt, std::nullopt};
    if (!before.empty()) name.given = std::string(before);
    return name;
  }
  // Natural order is tried before the fallback, which handles forms such as "Smith JA".
  if (auto natural = parse_natural_name(text)) {
    return {std::move(natural->family), std::move(natural->given), std::move(natural->suffix)};
  }
  return fallback_person_name(text);
}

std::optional<PersonName> parse_extended_name(std::string_view text) {
  // Without "=" the text is an ordinary name, so nothing is returned and the caller parses it
  // normally.
  if (text.find('=') == std::string_view::npos) return std::nullopt;
  PersonName name;
  std::string_view family;
  std::string_view prefix;
  for (std::string_view part : split_top_level_commas(trim_unicode(text))) {
    if (part.empty()) continue;
    const std::size_t equals = part.find('=');
    // A single part without "=" or with an invalid key rejects the whole text as an extended name.
    if (equals == std::string_view::npos) return std::nullopt;
    const std::string_view key = trim_unicode(part.substr(0, equals));
    if (!is_name_key(key)) return std::nullopt;
    std::string_view value = trim_unicode(part.substr(equals + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = trim_unicode(value.substr(1, value.size() - 2));
    }
    // Empty values and unknown keys such as "useprefix" set nothing; a text of only such keys
    // yields an empty family and no given, which parse_name_list drops.
    if (value.empty()) continue;
    if (equals_ignore_ascii_case(key, "family")) {
      family = value;
    } else if (equals_ignore_ascii_case(key, "given")) {
      name.given = std::string(value);
    } else if (equals_ignore_ascii_case(key, "prefix")) {
      prefix = value;
    } else if (equals_ignore_ascii_case(key, "suffix")) {
      name.suffix = std::string(value);
    }
  }
  // The prefix is joined to the family: prefix "van" and family "Beethoven" give "van Beethoven".
  name.family = std::string(prefix);
  if (!prefix.empty() && !family.empty()) name.family += ' ';
  name.family += family;
  return name;
}

std::string format_person_name(const PersonName& name) {
  // Writes "family, given, suffix", the order parse_person_name reads back for three parts.
  std::string out = name.family;
  if (name.given) {
    out += ", ";
    out += *name.given;
  }
  if (name.suffix) {
    out += ", ";
    out += *name.suffix;
  }
  return out;
}

std::string format_bib_person_name(const PersonName& name) {
  // Only an order that reads back the same: a suffix the reader takes from the
  // middle, and a given name it does not ("Smith, John, PhD" keeps its order).
  if (!name.suffix || !is_suffix_part(*name.suffix) ||
      (name.given && is_suffix_part(*name.given))) {
    return format_person_name(name);
  }
  // Example: family "King", suffix "Jr.", given "Martin Luther" gives "King, Jr., Martin Luther";
  // without a given name the text ends in "Jr.,".
  std::string out = name.family;
  out += ", ";
  out += *name.suffix;
  out += ',';
  if (name.given) {
    out += ' ';
    out += *name.given;
  }
  return out;
}

PartialDate parse_partial_date(std::string_view text) {
  // Splits at the first two dashes only: "2019-01-15" gives year "2019", month "01", day "15";
  // "2019" sets only the year. Parts stay as written, leading zeros included, and anything after a
  // third dash is dropped.
  PartialDate date;
  std::optional<std::string>* slots[] = {&date.year, &date.month, &date.day};
  std::size_t start = 0;
  for (std::optional<std::string>* slot : slots) {
    const std::size_t dash = text.find('-', start);
    *slot = std::string(text.substr(start, dash == std::string_view::npos ? dash : dash - start));
    if (dash == std::string_view::npos) break;
    start = dash + 1;
  }
  return date;
}

std::optional<EntryType> entry_type_from_bibtex(std::string_view name) {
  // Only the BibTeX table is consulted, so a BibLaTeX-only name such as "online" warns and yields
  // nothing.
  const std::string lowered = to_lower_full(name);
  if (const auto type = entry_type_in_dialect(lowered, Dialect::BibTeX)) return type;
  emit_warning(fmt::format("Don't know BibTeX type \"{}\"\n", lowered));
  return std::nullopt;
}

std::optional<EntryType> entry_type_in_dialect(std::string_view lowered, Dialect dialect) {
  // Matches exactly, so callers pass an already lower-cased name.
  const auto find = [lowered](const auto& table) -> std::optional<EntryType> {
    for (const auto& [type_name, type] : table) {
      if (type_name == lowered) return type;
    }
    return std::nullopt;
  };
  return dialect == Dialect::BibLaTeX ? find(kBiblatexTypes) : find(kBibtexTypes);
}

std::string_view bib_type_name(const GenericEntry& entry, Dialect dialect) {
  const std::optional<EntryType> type = entry.entry_type;
  // The name as read is kept when the entry has no kind or when that name maps to the same kind in
  // the target dialect: "booklet" stays "booklet" for BibTeX because it reads back as Misc.
  // Otherwise the kind's own dialect name is written, and with neither name nor kind, "misc".
  if (entry.type_name && (!type || entry_type_in_dialect(*entry.type_name, dialect) == type)) {
    return *entry.type_name;
  }
  return type ? bib_type_name(*type, dialect) : "misc";
}

FieldKey field_key_from_bibtex(std::string_view name, std::optional<EntryType> type) {
  // Lower-cased first, so "Journal" and "journal" get the same kind; "address" and "location" both
  // become Place.
  std::string lowered = to_lower_full(name);
  for (const auto& [field_name, kind] : kBibtexFields) {
    if (field_name == lowered) return kind;
  }
  if (lowered == "container-title") {
    // Example: container-title in an article is the journal, in a book or proceedings the series,
    // and in any other entry, including one with no type yet, the book title.
    if (type == EntryType::Article) return FieldKind::JournalTitle;
    if (type == EntryType::Book || type == EntryType::Proceedings) return FieldKind::Series;
    return FieldKind::BookTitle;
  }
  // Unrecognised names become unknown keys that keep the lower-cased name.
  return FieldKey::unknown(std::move(lowered));
}

void add_bibtex_field(GenericEntry& entry, std::string_view name, std::string value,
                      Dialect dialect) {
  // The type must already be set on the entry for container-title to be classified by it.
  FieldKey key = field_key_from_bibtex(name, entry.entry_type);
  switch (key.kind) {
    case FieldKind::Authors:
      // The raw value is still appended to `fields` below, keeping the entry's field order
      // alongside the parsed list.
      entry.authors = parse_name_list(value, dialect);
      break;
    case FieldKind::Editors:
      entry.editors = parse_name_list(value, dialect);
      break;
    case FieldKind::DatePublished:
      entry.date = parse_partial_date(value);
      break;
    case FieldKind::Title:
    case FieldKind::JournalTitle:
    case FieldKind::BookTitle:
    case FieldKind::Series:
      // A container-title value maps to these kinds too but stays as read.
      if (!equals_ignore_ascii_case(name, "container-title")) value = tex_to_unicode(value);
      break;
    default:
      break;
  }
  entry.fields.emplace_back(std::move(key), std::move(value));
}

}  // namespace citeforge

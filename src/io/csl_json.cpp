#include "io/csl_json.hpp"

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <unordered_set>
#include <utility>

#include "io/biblatex.hpp"
#include "io/bibtex.hpp"
#include "io/json_text.hpp"
#include "io/utils.hpp"
#include "text/plain_text.hpp"

namespace citeforge {
namespace {

constexpr std::string_view kWriteError = "csl_json(): Failed to convert data to JSON";

// ---------------------------------------------------------------------------
// Typed reading of parsed JSON. Each reader returns false after recording the
// first error; `where` names the record (" in entry 3") for messages.

class TypedReader : public JsonReader {
 public:
  using JsonReader::JsonReader;

  bool string_list(const Json& value, std::string_view path, std::vector<std::string>& out) {
    if (!value.is_array()) return type_error(path, "a list of strings", value);
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (!string_value(value[i], indexed(path, i), out.emplace_back())) return false;
    }
    return true;
  }

  bool object_value(const Json& value, std::string_view path) {
    return value.is_object() || type_error(path, "an object", value);
  }
  // The record itself (an array element, or the whole text) must be an object.
  bool record_object(const Json& value) {
    if (value.is_object()) return true;
    return fail_with("invalid type" + where() + ": expected an object, found " +
                     std::string(json_kind(value)));
  }

  // A list of lists of integers. Fractional numbers and non-numbers fail.
  bool date_parts(const Json& value, std::string_view path,
                  std::vector<std::vector<std::int64_t>>& out) {
    if (!value.is_array()) return type_error(path, "a list of lists of integers", value);
    for (std::size_t i = 0; i < value.size(); ++i) {
      const Json& inner = value[i];
      const std::string inner_path = indexed(path, i);
      if (!inner.is_array()) return type_error(inner_path, "a list of integers", inner);
      std::vector<std::int64_t>& parts = out.emplace_back();
      for (std::size_t j = 0; j < inner.size(); ++j) {
        const Json& number = inner[j];
        if (number.is_number_unsigned()) {
          const auto n = number.get<std::uint64_t>();
          if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return fail_with(type_message(indexed(inner_path, j), "an integer", "a larger number"));
          }
          parts.push_back(static_cast<std::int64_t>(n));
        } else if (number.is_number_integer()) {
          parts.push_back(number.get<std::int64_t>());
        } else {
          return type_error(indexed(inner_path, j), "an integer", number);
        }
      }
    }
    return true;
  }
};

bool read_csl_name(TypedReader& r, const Json& value, const std::string& path,
                   CslEntry::Author& out) {
  if (!r.object_value(value, path)) return false;
  const std::string prefix = path + ".";
  return r.string_member(value, "given", prefix, out.given) &&
         r.string_member(value, "family", prefix, out.family) &&
         r.string_member(value, "dropping-particle", prefix, out.dropping_particle) &&
         r.string_member(value, "suffix", prefix, out.suffix) &&
         r.string_member(value, "literal", prefix, out.literal);
}

bool read_csl_names(TypedReader& r, const Json& object, std::string_view key,
                    std::vector<CslEntry::Author>& out) {
  const Json* list = TypedReader::member(object, key);
  if (list == nullptr) return true;
  if (!list->is_array()) return r.type_error(key, "a list of names", *list);
  out.reserve(list->size());
  for (std::size_t i = 0; i < list->size(); ++i) {
    if (!read_csl_name(r, (*list)[i], TypedReader::indexed(key, i), out.emplace_back())) {
      return false;
    }
  }
  return true;
}

bool read_csl_entry(TypedReader& r, const Json& object, CslEntry& out) {
  if (!r.record_object(object)) return false;
  const auto str = [&](std::string_view key, std::optional<std::string>& field) {
    return r.string_member(object, key, "", field);
  };
  // ISSN and ISBN come as one string or, as resolvers give them, a list of
  // strings, kept as one text joined by ", ".
  const auto numbers = [&](std::string_view key, std::optional<std::string>& field) {
    const Json* value = TypedReader::member(object, key);
    if (value == nullptr || !value->is_array()) return str(key, field);
    std::vector<std::string> list;
    if (!r.string_list(*value, key, list)) return false;
    if (list.empty()) return true;
    std::string joined;
    for (const std::string& number : list) {
      if (!joined.empty()) joined += ", ";
      joined += number;
    }
    field = std::move(joined);
    return true;
  };
  // Older files of this program spelled three members in lower case or with
  // an underscore; the schema's spelling, read second, wins over them.
  if (!(str("id", out.id) && str("type", out.type) &&
        read_csl_names(r, object, "author", out.author) &&
        read_csl_names(r, object, "editor", out.editor) && str("title", out.title) &&
        str("container-title", out.container_title) &&
        str("collection-title", out.collection_title) && str("volume", out.volume) &&
        str("issue", out.issue) && str("number", out.number) && str("page", out.page) &&
        str("publisher", out.publisher) && str("issn", out.issn) && numbers("ISSN", out.issn) &&
        str("isbn", out.isbn) && numbers("ISBN", out.isbn) && str("URL", out.url) &&
        str("abstract", out.abstract) && str("keyword", out.keyword) && str("note", out.note) &&
        str("DOI", out.doi) && str("language", out.language) &&
        str("publisher_place", out.publisher_place) &&
        str("publisher-place", out.publisher_place))) {
    return false;
  }
  if (const Json* issued = TypedReader::member(object, "issued")) {
    if (!r.object_value(*issued, "issued")) return false;
    CslDate& date = out.issued.emplace();
    // A date given only as text ("literal", "raw") has no parts: no date.
    if (const Json* parts = TypedReader::member(*issued, "date-parts")) {
      if (!r.date_parts(*parts, "issued.date-parts", date.date_parts)) return false;
    }
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Conversion between file records and the entry model.

std::pair<std::optional<EntryType>, FieldKind> type_from_csl(std::optional<std::string_view> type) {
  struct Row {
    std::string_view csl;
    EntryType type;
    FieldKind container;
  };
  static constexpr Row kRows[] = {
      {"article-journal", EntryType::Article, FieldKind::JournalTitle},
      {"book", EntryType::Book, FieldKind::Series},
      {"chapter", EntryType::InBook, FieldKind::BookTitle},
      {"paper-conference", EntryType::InProceedings, FieldKind::BookTitle},
      {"dataset", EntryType::Dataset, FieldKind::BookTitle},
      {"report", EntryType::TechReport, FieldKind::BookTitle},
      {"thesis", EntryType::Thesis, FieldKind::BookTitle},
      {"webpage", EntryType::Online, FieldKind::BookTitle},
      {"manuscript", EntryType::Unpublished, FieldKind::BookTitle},
      {"document", EntryType::Misc, FieldKind::BookTitle},
  };
  if (type) {
    for (const Row& row : kRows) {
      if (row.csl == *type) return {row.type, row.container};
    }
  }
  return {std::nullopt, FieldKind::JournalTitle};
}

namespace {

PersonName person_from_csl(const CslEntry::Author& name) {
  PersonName person;
  if (name.literal) {
    // Braced, a .bib writer keeps it one name instead of splitting off the
    // last word as the family name.
    person.family = "{" + *name.literal + "}";
    return person;
  }
  if (name.dropping_particle && name.family) {
    person.family = *name.dropping_particle + " " + *name.family;
  } else if (name.family) {
    person.family = *name.family;
  } else if (name.dropping_particle) {
    person.family = *name.dropping_particle;
  }
  person.given = name.given;
  person.suffix = name.suffix;
  // A comma in a part ("Archer, Jr." as the family name) would split it
  // into other parts when written to .bib; braces keep it one part.
  for (std::optional<std::string>* part : {&person.given, &person.suffix}) {
    if (*part && (*part)->find(',') != std::string::npos) **part = "{" + **part + "}";
  }
  if (person.family.find(',') != std::string::npos) person.family = "{" + person.family + "}";
  return person;
}

// Year, month and day texts up to the first absent or non-numeric one, as
// numbers that fit the date-parts of a file.
std::optional<CslDate> csl_date_of(std::initializer_list<const std::optional<std::string>*> parts) {
  std::vector<std::int64_t> numbers;
  for (const std::optional<std::string>* part : parts) {
    if (!part->has_value()) break;
    const auto number = parse_unsigned(**part);
    if (!number || *number > std::numeric_limits<std::uint32_t>::max()) break;
    numbers.push_back(static_cast<std::int64_t>(*number));
  }
  if (numbers.empty()) return std::nullopt;
  return CslDate{{std::move(numbers)}};
}

// A CSL name of a person: one braced group with nothing else is an
// organisation's name, kept whole as `literal`; other parts are plain text.
CslEntry::Author csl_name(PersonName&& person) {
  CslEntry::Author name;
  if (!person.given && !person.suffix && is_one_braced_group(person.family)) {
    name.literal = take_plain_text(std::move(person.family));
    return name;
  }
  if (person.given) name.given = take_plain_text(std::move(*person.given));
  name.family = take_plain_text(std::move(person.family));
  if (person.suffix) name.suffix = take_plain_text(std::move(*person.suffix));
  return name;
}

// A page range with one hyphen between its ends: "1--9" and "1–9" (en dash)
// give "1-9".
std::string hyphen_page_range(std::string_view pages) {
  static constexpr std::string_view kEnDash = "\u2013";
  std::string out;
  out.reserve(pages.size());
  std::size_t i = 0;
  while (i < pages.size()) {
    if (pages[i] == '-') {
      out += '-';
      while (i < pages.size() && pages[i] == '-') ++i;
    } else if (pages.substr(i, kEnDash.size()) == kEnDash) {
      out += '-';
      i += kEnDash.size();
    } else {
      out += pages[i++];
    }
  }
  return out;
}

// Adds the month of a month field ("mar", "March", "3") to a date that has a
// year and no month yet.
void add_month(std::optional<CslDate>& issued, const std::string* month) {
  if (month == nullptr || !issued || issued->date_parts.empty()) return;
  std::vector<std::int64_t>& parts = issued->date_parts.front();
  if (parts.size() != 1) return;
  if (const auto number = normalize_biblatex_month(*month)) {
    parts.push_back(static_cast<std::int64_t>(*parse_unsigned(*number)));
  }
}

// ---------------------------------------------------------------------------
// Writing JSON text.

// The length of the well-formed UTF-8 sequence starting with a byte >= 0x80
// at `p`, or 0 (overlong forms, surrogates and code points past U+10FFFF
// are not well-formed).
std::size_t utf8_sequence_length(const unsigned char* p, const unsigned char* end) {
  const auto continuation = [&](std::size_t i) { return p + i < end && (p[i] & 0xC0) == 0x80; };
  const unsigned char c = p[0];
  if (c >= 0xC2 && c <= 0xDF) return continuation(1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (!continuation(1) || !continuation(2)) return 0;
    if (c == 0xE0 && p[1] < 0xA0) return 0;   // overlong
    if (c == 0xED && p[1] >= 0xA0) return 0;  // surrogate
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (!continuation(1) || !continuation(2) || !continuation(3)) return 0;
    if (c == 0xF0 && p[1] < 0x90) return 0;   // overlong
    if (c == 0xF4 && p[1] >= 0x90) return 0;  // past U+10FFFF
    return 4;
  }
  return 0;
}

// Appends `text` as a JSON string literal, checking in the same pass that it
// is UTF-8. Only '"', '\\' and control characters are escaped; everything
// else is copied as it is. False (with `out` partly written) for text that
// is not UTF-8.
bool append_json_string(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = p + text.size();
  const auto* run = p;
  out += '"';
  while (p < end) {
    const unsigned char c = *p;
    if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
      ++p;
      continue;
    }
    if (c >= 0x80) {
      const std::size_t length = utf8_sequence_length(p, end);
      if (length == 0) return false;
      p += length;
      continue;
    }
    out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run));
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
    }
    run = ++p;
  }
  out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run));
  out += '"';
  return true;
}

// Ends the previous line (with a comma unless `first`) and indents the next
// one by `level` steps of two spaces, in one append.
void line_break(std::string& out, bool first, int level) {
  static constexpr std::string_view kBreak = ",\n                                ";
  const std::size_t skip = first ? 1 : 0;
  const std::size_t length = 2 - skip + 2 * static_cast<std::size_t>(level);
  if (length + skip > kBreak.size()) internal_error("CSL-JSON nesting is shallow");
  out.append(kBreak.substr(skip, length));
}

// Writes the members of one object: "{", then each member on its own line,
// then "}" at `indent` levels. An object with no members is "{}".
class ObjectWriter {
 public:
  ObjectWriter(std::string& out, int indent) : out_(out), indent_(indent) { out_ += '{'; }

  // Starts the member `key`; the caller appends its value.
  void key(std::string_view name) {
    line_break(out_, first_, indent_ + 1);
    first_ = false;
    out_ += '"';
    out_ += name;
    out_ += "\": ";
  }
  bool string(std::string_view name, const std::optional<std::string>& value) {
    if (!value) return true;
    key(name);
    return append_json_string(out_, *value);
  }
  void close() {
    if (!first_) line_break(out_, true, indent_);
    out_ += '}';
  }
  [[nodiscard]] int inner_indent() const { return indent_ + 1; }

 private:
  std::string& out_;
  int indent_;
  bool first_ = true;
};

bool append_names(std::string& out, ObjectWriter& object, std::string_view key,
                  const std::vector<CslEntry::Author>& names) {
  if (names.empty()) return true;
  object.key(key);
  const int level = object.inner_indent();
  out += '[';
  for (std::size_t i = 0; i < names.size(); ++i) {
    line_break(out, i == 0, level + 1);
    ObjectWriter name(out, level + 1);
    if (!(name.string("given", names[i].given) && name.string("family", names[i].family) &&
          name.string("dropping-particle", names[i].dropping_particle) &&
          name.string("suffix", names[i].suffix) && name.string("literal", names[i].literal))) {
      return false;
    }
    name.close();
  }
  line_break(out, true, level);
  out += ']';
  return true;
}

void append_date(std::string& out, ObjectWriter& object, const CslDate& date) {
  object.key("issued");
  const int level = object.inner_indent();
  ObjectWriter issued(out, level);
  issued.key("date-parts");
  out += '[';
  for (std::size_t i = 0; i < date.date_parts.size(); ++i) {
    line_break(out, i == 0, level + 2);
    const auto& parts = date.date_parts[i];
    if (parts.empty()) {
      out += "[]";
      continue;
    }
    out += '[';
    for (std::size_t j = 0; j < parts.size(); ++j) {
      line_break(out, j == 0, level + 3);
      out += std::to_string(parts[j]);
    }
    line_break(out, true, level + 2);
    out += ']';
  }
  if (!date.date_parts.empty()) line_break(out, true, level + 1);
  out += ']';
  issued.close();
}

}  // namespace

Result<std::vector<CslEntry>> parse_csl_entries(std::string_view text) {
  auto json = parse_json(text);
  if (!json) return std::unexpected(std::move(json.error()));
  if (!json->is_array()) {
    return fail("invalid type: expected a list of CSL-JSON entries, found " +
                std::string(json_kind(*json)));
  }
  std::vector<CslEntry> entries;
  entries.reserve(json->size());
  for (std::size_t i = 0; i < json->size(); ++i) {
    TypedReader reader(" in entry " + std::to_string(i + 1));
    if (!read_csl_entry(reader, (*json)[i], entries.emplace_back())) {
      return std::unexpected(reader.take_error());
    }
  }
  return entries;
}

GenericEntry generic_from_csl(const CslEntry& csl) {
  GenericEntry entry;
  const auto [type, container] = type_from_csl(csl.type);
  entry.entry_type = type;
  entry.key = csl.id;
  entry.authors.reserve(csl.author.size());
  for (const auto& name : csl.author) entry.authors.push_back(person_from_csl(name));
  entry.editors.reserve(csl.editor.size());
  for (const auto& name : csl.editor) entry.editors.push_back(person_from_csl(name));
  if (csl.issued && !csl.issued->date_parts.empty()) {
    const auto& parts = csl.issued->date_parts.front();
    PartialDate date;
    if (parts.size() > 0) date.year = std::to_string(parts[0]);
    if (parts.size() > 1) date.month = std::to_string(parts[1]);
    if (parts.size() > 2) date.day = std::to_string(parts[2]);
    entry.date = std::move(date);
  }

  if (!entry.authors.empty()) entry.fields.emplace_back(FieldKind::Authors, "");
  if (!entry.editors.empty()) entry.fields.emplace_back(FieldKind::Editors, "");
  if (entry.date) entry.fields.emplace_back(FieldKind::DatePublished, "");
  const auto add = [&entry](FieldKind kind, const std::optional<std::string>& value) {
    if (value) entry.fields.emplace_back(kind, *value);
  };
  add(FieldKind::Title, csl.title);
  add(container, csl.container_title);
  add(FieldKind::Series, csl.collection_title);
  add(FieldKind::Volume, csl.volume);
  // The issue is written to .bib as number; with both members the number
  // takes that place and the issue keeps its own name, so neither is lost
  // and no field is written twice.
  if (csl.issue && csl.number) {
    add(FieldKind::Issue, csl.number);
    entry.fields.emplace_back(FieldKey::unknown("issue"), *csl.issue);
  } else {
    add(FieldKind::Issue, csl.issue ? csl.issue : csl.number);
  }
  add(FieldKind::Pages, csl.page);
  add(FieldKind::Publisher, csl.publisher);
  add(FieldKind::Issn, csl.issn);
  add(FieldKind::Isbn, csl.isbn);
  add(FieldKind::Url, csl.url);
  add(FieldKind::Abstract, csl.abstract);
  add(FieldKind::Keywords, csl.keyword);
  add(FieldKind::Note, csl.note);
  add(FieldKind::Doi, csl.doi);
  add(FieldKind::Language, csl.language);
  add(FieldKind::Place, csl.publisher_place);
  return entry;
}

Result<std::vector<GenericEntry>> read_csl_json(std::string_view text) {
  auto records = parse_csl_entries(text);
  if (!records) return std::unexpected(std::move(records.error()));
  std::vector<GenericEntry> entries;
  entries.reserve(records->size());
  for (const CslEntry& record : *records) entries.push_back(generic_from_csl(record));
  return entries;
}

CslEntry to_csl_entry(GenericEntry&& entry) {
  CslEntry csl;
  // Both are required by the schema.
  csl.type = std::string(csl_type_name(entry.entry_type.value_or(EntryType::Misc)));
  // An id is free text: the key goes over as it is.
  csl.id = entry.key ? std::move(*entry.key) : entry_write_key(entry);
  csl.author.reserve(entry.authors.size());
  for (PersonName& person : entry.authors) csl.author.push_back(csl_name(std::move(person)));
  csl.editor.reserve(entry.editors.size());
  for (PersonName& person : entry.editors) csl.editor.push_back(csl_name(std::move(person)));
  if (entry.date)
    csl.issued = csl_date_of({&entry.date->year, &entry.date->month, &entry.date->day});

  const std::string* year = nullptr;
  const std::string* month = nullptr;
  std::optional<std::string> journal;
  std::optional<std::string> book_title;
  std::optional<std::string> subtitle;
  std::optional<std::string> institution;  // also school and organization
  for (auto& [key, value] : entry.fields) {
    std::optional<std::string>* target = nullptr;
    bool plain = true;
    switch (key.kind) {
      case FieldKind::Title:
        target = &csl.title;
        break;
      case FieldKind::Subtitle:
        target = &subtitle;
        break;
      case FieldKind::JournalTitle:
        target = &journal;
        break;
      case FieldKind::BookTitle:
        target = &book_title;
        break;
      case FieldKind::Series:
        target = &csl.collection_title;
        break;
      case FieldKind::Institution:
        target = &institution;
        break;
      case FieldKind::Volume:
        target = &csl.volume;
        break;
      case FieldKind::Issue:
        target = &csl.issue;
        break;
      case FieldKind::Pages:
        csl.page = take_plain_text(hyphen_page_range(value));
        break;
      case FieldKind::Publisher:
        target = &csl.publisher;
        break;
      case FieldKind::Issn:
        target = &csl.issn;
        break;
      case FieldKind::Isbn:
        target = &csl.isbn;
        break;
      case FieldKind::Url:
        target = &csl.url;
        plain = false;
        break;
      case FieldKind::Abstract:
        target = &csl.abstract;
        break;
      case FieldKind::Keywords:
        target = &csl.keyword;
        break;
      case FieldKind::Note:
        target = &csl.note;
        break;
      case FieldKind::Doi:
        target = &csl.doi;
        plain = false;
        break;
      case FieldKind::Language:
        target = &csl.language;
        break;
      case FieldKind::Place:
        target = &csl.publisher_place;
        break;
      case FieldKind::Year:
        year = &value;
        break;
      case FieldKind::Month:
        month = &value;
        break;
      case FieldKind::Unknown:
        if (key.name == "school" || key.name == "organization") {
          target = &institution;
        } else if (key.name == "number") {
          target = &csl.number;
        } else if (key.name == "issue") {
          target = &csl.issue;
        }
        break;
      default:
        break;
    }
    if (target != nullptr) *target = plain ? take_plain_text(std::move(value)) : std::move(value);
  }

  // The container is the journal of an article and the book of a part of
  // one, in whatever order the entry gives the two fields.
  const bool journal_first = entry.entry_type == EntryType::Article || !book_title.has_value();
  csl.container_title =
      journal_first ? (journal ? journal : book_title) : (book_title ? book_title : journal);
  if (subtitle) csl.title = csl.title ? *csl.title + ": " + *subtitle : *subtitle;
  if (!csl.publisher) csl.publisher = std::move(institution);

  // A year field stands in only when the date gave no number; like every
  // other field, the last one counts.
  if (!csl.issued && year != nullptr) {
    const std::optional<std::string> text = *year;
    csl.issued = csl_date_of({&text});
  }
  add_month(csl.issued, month);
  if (csl.issued) {
    if (const auto range = entry_date_range(entry); range && range->end) {
      const PartialDate& end = *range->end;
      if (auto end_date = csl_date_of({&end.year, &end.month, &end.day})) {
        csl.issued->date_parts.push_back(std::move(end_date->date_parts.front()));
      }
    }
  }
  return csl;
}

CslEntry to_csl_entry(const GenericEntry& entry) { return to_csl_entry(GenericEntry(entry)); }

bool append_csl_json_object(std::string& out, const CslEntry& entry, int indent) {
  ObjectWriter object(out, indent);
  if (!(object.string("id", entry.id) && object.string("type", entry.type) &&
        append_names(out, object, "author", entry.author) &&
        append_names(out, object, "editor", entry.editor) && object.string("title", entry.title) &&
        object.string("container-title", entry.container_title) &&
        object.string("collection-title", entry.collection_title) &&
        object.string("volume", entry.volume) && object.string("issue", entry.issue) &&
        object.string("number", entry.number) && object.string("page", entry.page) &&
        object.string("publisher", entry.publisher) && object.string("ISSN", entry.issn) &&
        object.string("ISBN", entry.isbn) && object.string("URL", entry.url) &&
        object.string("abstract", entry.abstract) && object.string("keyword", entry.keyword) &&
        object.string("note", entry.note) && object.string("DOI", entry.doi) &&
        object.string("language", entry.language) &&
        object.string("publisher-place", entry.publisher_place))) {
    return false;
  }
  if (entry.issued) append_date(out, object, *entry.issued);
  object.close();
  return true;
}

Result<std::string> write_csl_json(std::span<const CslEntry> entries) {
  std::string out = "[";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    out += i == 0 ? "\n  " : ",\n  ";
    if (!append_csl_json_object(out, entries[i], 1)) return fail(std::string(kWriteError));
  }
  out += entries.empty() ? "]" : "\n]";
  return out;
}

Result<std::string> write_csl_json_object(const CslEntry& entry) {
  std::string out;
  if (!append_csl_json_object(out, entry, 0)) return fail(std::string(kWriteError));
  return out;
}

}  // namespace citeforge

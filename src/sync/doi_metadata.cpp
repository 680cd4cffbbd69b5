/*
 * Turns a DOI resolver's CSL-JSON answer into a MetadataRecord in two stages. read_csl_json_entry
 * parses the text and reads the fields it knows through Reader into a CslJsonEntry, stopping at
 * the first field of the wrong shape and returning that one error. doi_record_from_entry then maps
 * the entry's type to an EntryType, picks a date, cleans up person names, decodes XML character
 * references, title-cases titles and places the container title by entry type.
 * doi_record_from_csl_json chains the two stages.
 */
#include "sync/doi_metadata.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>

#include "base/utils.hpp"
#include "io/csl_json.hpp"
#include "io/json_text.hpp"
#include "model/doi.hpp"
#include "text/title_case.hpp"
#include "text/unicode.hpp"
#include "text/xml_refs.hpp"

namespace citeforge::sync {
namespace {

// Typed reading: each step returns false after recording the first error.
class Reader : public JsonReader {
 public:
  // An absent key leaves out unset and succeeds; a present list is emplaced before its elements
  // are read, so after a failing element out holds a partial list, which is discarded along with
  // the failed entry.
  bool string_list(const Json& object, std::string_view key,
                   std::optional<std::vector<std::string>>& out) {
    const Json* value = member(object, key);
    if (value == nullptr) return true;
    if (!value->is_array()) return type_error(key, "a list of strings", *value);
    auto& list = out.emplace();
    list.reserve(value->size());
    for (std::size_t i = 0; i < value->size(); ++i) {
      if (!string_value((*value)[i], indexed(key, i), list.emplace_back())) return false;
    }
    return true;
  }

  // Always reads the key container-title. A string or an array made only of strings is accepted,
  // an empty array included, for which last_string later yields nothing; a number, or a list
  // mixing strings and numbers, fails with the fixed message below.
  bool string_or_vec(const Json& object, std::optional<StringOrVec>& out) {
    const Json* value = member(object, "container-title");
    if (value == nullptr) return true;
    if (value->is_string()) {
      out = value->get<std::string>();
      return true;
    }
    if (value->is_array() &&
        std::all_of(value->begin(), value->end(), [](const Json& e) { return e.is_string(); })) {
      out = value->get<std::vector<std::string>>();
      return true;
    }
    return fail_with("data did not match any variant of untagged enum StringOrVec");
  }

  // Each element must be an object whose given, family, suffix and literal members, where present,
  // are strings; error paths carry the indexed key and a period before the member name.
  bool names(const Json& object, std::string_view key,
             std::optional<std::vector<CslJsonAuthor>>& out) {
    const Json* list = member(object, key);
    if (list == nullptr) return true;
    if (!list->is_array()) return type_error(key, "a list of names", *list);
    auto& result = out.emplace();
    result.reserve(list->size());
    for (std::size_t i = 0; i < list->size(); ++i) {
      const std::string path = indexed(key, i);
      const Json& element = (*list)[i];
      CslJsonAuthor& name = result.emplace_back();
      const std::string prefix = path + ".";
      if (!(object_value(element, path) && string_member(element, "given", prefix, name.given) &&
            string_member(element, "family", prefix, name.family) &&
            string_member(element, "suffix", prefix, name.suffix) &&
            string_member(element, "literal", prefix, name.literal))) {
        return false;
      }
    }
    return true;
  }

  // A date object with its required list of lists of integers.
  bool date(const Json& object, std::string_view key, std::optional<CslJsonDate>& out) {
    const Json* value = member(object, key);
    if (value == nullptr) return true;
    if (!object_value(*value, key)) return false;
    const std::string path = std::string(key) + ".date-parts";
    const Json* parts = member(*value, "date-parts");
    if (parts == nullptr) {
      return fail_with("missing field `date-parts` in `" + std::string(key) + "`");
    }
    if (!parts->is_array()) return type_error(path, "a list of lists of integers", *parts);
    auto& lists = out.emplace().date_parts;
    for (std::size_t i = 0; i < parts->size(); ++i) {
      const Json& inner = (*parts)[i];
      const std::string inner_path = indexed(path, i);
      if (!inner.is_array()) return type_error(inner_path, "a list of integers", inner);
      auto& numbers = lists.emplace_back();
      for (std::size_t j = 0; j < inner.size(); ++j) {
        const Json& number = inner[j];
        // The rest of the inner list is not checked: [[2020, 5, null]] reads as [2020, 5], and
        // [[null]] as one empty list, which date_of treats as no date.
        if (number.is_null()) break;  // an unknown part: the date ends before it
        // Unsigned numbers are checked against the int64 maximum before narrowing, so a value
        // above 9223372036854775807 fails instead of wrapping; floating numbers such as 2020.0 and
        // strings fail as not an integer.
        if (number.is_number_unsigned()) {
          const auto n = number.get<std::uint64_t>();
          if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return fail_with("invalid type for `" + indexed(inner_path, j) +
                             "`: expected an integer, found a larger number");
          }
          numbers.push_back(static_cast<std::int64_t>(n));
        } else if (number.is_number_integer()) {
          numbers.push_back(number.get<std::int64_t>());
        } else {
          return type_error(indexed(inner_path, j), "an integer", number);
        }
      }
    }
    return true;
  }

  // Only each reference's type is kept; an element must be an object with a string type, and its
  // other members are not read.
  bool updates(const Json& object, std::optional<std::vector<CslJsonUpdateRef>>& out) {
    const Json* refs = member(object, "updated-by");
    if (refs == nullptr) return true;
    if (!refs->is_array()) return type_error("updated-by", "a list of objects", *refs);
    auto& list = out.emplace();
    for (std::size_t i = 0; i < refs->size(); ++i) {
      const std::string path = indexed("updated-by", i);
      const Json& element = (*refs)[i];
      if (!object_value(element, path)) return false;
      const Json* type = member(element, "type");
      if (type == nullptr) return fail_with("missing field `type` in `" + path + "`");
      if (!string_value(*type, path + ".type", list.emplace_back().type)) return false;
    }
    return true;
  }
};

// ---------------------------------------------------------------------------
// Conversion.

// The names of the CSL type vocabulary (CSL 1.0.2). Those the CSL-JSON
// reader has no entry type for are works of no particular kind.
constexpr std::array<std::string_view, 45> kCslTypeNames = {
    "article",
    "article-journal",
    "article-magazine",
    "article-newspaper",
    "bill",
    "book",
    "broadcast",
    "chapter",
    "classic",
    "collection",
    "dataset",
    "document",
    "entry",
    "entry-dictionary",
    "entry-encyclopedia",
    "event",
    "figure",
    "graphic",
    "hearing",
    "interview",
    "legal_case",
    "legislation",
    "manuscript",
    "map",
    "motion_picture",
    "musical_score",
    "pamphlet",
    "paper-conference",
    "patent",
    "performance",
    "periodical",
    "personal_communication",
    "post",
    "post-weblog",
    "regulation",
    "report",
    "review",
    "review-book",
    "software",
    "song",
    "speech",
    "standard",
    "thesis",
    "treaty",
    "webpage",
};

// Blank means nothing is left after trim_unicode, so whitespace-only names and titles count as
// absent.
bool is_blank(std::string_view text) { return trim_unicode(text).empty(); }

// Step (a) and (b) of the given-name clean-up: a space between a lower-case
// letter and a following initial ("JohnA." -> "John A."), and after a period
// that a letter follows ("J.R." -> "J. R.").
std::string space_initials(std::string_view given) {
  std::string spaced;
  spaced.reserve(given.size() + 4);
  for (std::size_t i = 0; i < given.size();) {
    const char c = given[i];
    if (c >= 'a' && c <= 'z' && i + 2 < given.size() && given[i + 1] >= 'A' &&
        given[i + 1] <= 'Z' && given[i + 2] == '.') {
      spaced += c;
      spaced += ' ';
      spaced += given.substr(i + 1, 2);
      i += 3;
    } else {
      spaced += c;
      ++i;
    }
  }
  std::string out;
  out.reserve(spaced.size() + 4);
  // Second pass: the period and its letter are consumed together, giving "J.R.K." -> "J. R. K."; a
  // period before a space, a digit or the end is copied as it is.
  for (std::size_t i = 0; i < spaced.size();) {
    if (spaced[i] == '.' && i + 1 < spaced.size() && is_ascii_alpha(spaced[i + 1])) {
      out += ". ";
      out += spaced[i + 1];
      i += 2;
    } else {
      out += spaced[i];
      ++i;
    }
  }
  return out;
}

// Whether a piece of a given name is an initial written without its period:
// one letter of at most two bytes (so not an ideograph, which is a whole
// name), or two capitals ("JR"). Two-letter names ("Xu", "Li") are not.
bool is_bare_initial(std::string_view piece) {
  if (piece.empty() || piece.size() > 2) return false;
  const DecodedChar first = decode_utf8(piece, 0);
  // When one decoded character fills the piece it is an initial if alphabetic: "J" and a two-byte
  // letter such as "é" pass, a digit does not. Otherwise only two ASCII capitals pass, so "JR" is
  // an initial and "Xu" is not.
  if (first.length == piece.size()) return is_alphabetic(first.cp);
  return piece.size() == 2 && piece[0] >= 'A' && piece[0] <= 'Z' && piece[1] >= 'A' &&
         piece[1] <= 'Z';
}

std::string clean_given(std::string_view given) {
  const std::string spaced = space_initials(given);
  std::string joined;
  joined.reserve(spaced.size() + 4);
  std::size_t start = 0;
  // Splits on single spaces; the empty pieces of doubled, leading or trailing spaces are dropped,
  // and the last round takes the piece after the final space. Example: " J  R Tolkien" gives J, R
  // and Tolkien, joined as "J. R. Tolkien" before title_case.
  while (start <= spaced.size()) {
    std::size_t end = spaced.find(' ', start);
    if (end == std::string::npos) end = spaced.size();
    const std::string_view piece = std::string_view(spaced).substr(start, end - start);
    if (!piece.empty()) {
      if (!joined.empty()) joined += ' ';
      joined += piece;
      if (is_bare_initial(piece)) joined += '.';
    }
    start = end + 1;
  }
  return title_case(joined);
}

// A resolver name as a person; nothing for a name without any part.
std::optional<PersonName> person_from_csl(const CslJsonAuthor& name) {
  // A non-blank literal wins outright and becomes the family name, trimmed; given, family and
  // suffix are then not used.
  if (name.literal && !is_blank(*name.literal)) {
    PersonName person;
    person.family = std::string(trim_unicode(*name.literal));
    return person;
  }
  const auto view = [](const std::optional<std::string>& text) {
    return text ? std::optional<std::string_view>(*text) : std::nullopt;
  };
  PersonName person = person_from_parts(view(name.given), view(name.family));
  // An empty family here means every part was blank or absent, so the name is dropped; a lone
  // given name is kept, since person_from_parts moves it to family.
  if (person.family.empty()) return std::nullopt;
  if (name.suffix && !is_blank(*name.suffix)) {
    person.suffix = std::string(trim_unicode(*name.suffix));
  }
  return person;
}

std::vector<PersonName> persons(const std::optional<std::vector<CslJsonAuthor>>& names) {
  std::vector<PersonName> out;
  if (!names) return out;
  out.reserve(names->size());
  for (const CslJsonAuthor& name : *names) {
    // Names that yield no person are skipped, so the result can be shorter than the input and its
    // indexes need not line up with it.
    if (auto person = person_from_csl(name)) out.push_back(std::move(*person));
  }
  return out;
}

std::optional<PartialDate> date_of(const std::optional<CslJsonDate>& date) {
  if (!date || date->date_parts.empty()) return std::nullopt;
  const auto& parts = date->date_parts.front();
  // [[null]] is an unknown date, not a date without parts.
  if (parts.empty()) return std::nullopt;
  PartialDate out;
  // Parts become plain decimal strings without padding: [2021, 3, 7] gives year "2021", month "3"
  // and day "7"; parts after the third are ignored.
  out.year = std::to_string(parts[0]);
  if (parts.size() > 1) out.month = std::to_string(parts[1]);
  if (parts.size() > 2) out.day = std::to_string(parts[2]);
  return out;
}

// A title or subtitle: absent when blank, else decoded and title-cased.
std::optional<std::string> title_of(const std::string* text) {
  if (text == nullptr || is_blank(*text)) return std::nullopt;
  return title_case(decode_xml_references(*text));
}

}  // namespace

// A single string is returned as it is; of a list the last element is taken, so ["Series", "Volume
// Title"] gives "Volume Title", and an empty list gives nothing.
std::optional<std::string> last_string(const StringOrVec& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  const auto& list = std::get<std::vector<std::string>>(value);
  if (list.empty()) return std::nullopt;
  return list.back();
}

Result<CslJsonEntry> read_csl_json_entry(std::string_view text) {
  auto json = parse_json(text);
  if (!json) return std::unexpected(std::move(json.error()));
  const Json& object = *json;
  Reader r;
  if (!object.is_object()) {
    return fail("invalid type: expected an object, found " + std::string(json_kind(object)));
  }
  CslJsonEntry entry;
  const auto str = [&](std::string_view key, std::optional<std::string>& field) {
    return r.string_member(object, key, "", field);
  };
  // Fields are read in this fixed order and && stops at the first failure, so the error returned
  // names the earliest bad field in this order, not in the body.
  bool ok = str("title", entry.title) && r.string_or_vec(object, entry.container_title) &&
            r.string_list(object, "subtitle", entry.subtitle) && str("volume", entry.volume) &&
            str("issue", entry.issue) && str("page", entry.page) &&
            str("article-number", entry.article_number) && str("publisher", entry.publisher) &&
            r.string_list(object, "ISSN", entry.issn) &&
            r.string_list(object, "ISBN", entry.isbn) && r.names(object, "author", entry.author) &&
            r.names(object, "editor", entry.editor);
  if (ok) {
    const Json* type = Reader::member(object, "type");
    // type is the only required top-level field; its absence is reported only when every field
    // read before it was well formed.
    ok = type == nullptr ? r.fail_with("missing field `type`")
                         : r.string_value(*type, "type", entry.type);
  }
  ok = ok && str("source", entry.source) && r.date(object, "published", entry.published) &&
       r.date(object, "issued", entry.issued) && r.updates(object, entry.updated_by);
  if (!ok) return std::unexpected(r.take_error());
  return entry;
}

Result<EntryType> work_type_to_entry_type(std::string_view type) {
  struct Row {
    std::string_view work;
    EntryType type;
  };
  static constexpr Row kWorkTypes[] = {
      {"journal-article", EntryType::Article},
      {"book", EntryType::Book},
      {"edited-book", EntryType::Book},
      {"monograph", EntryType::Book},
      {"reference-book", EntryType::Book},
      {"dataset", EntryType::Dataset},
      {"dissertation", EntryType::PhdThesis},
      {"proceedings", EntryType::Proceedings},
      {"proceedings-article", EntryType::InProceedings},
      {"report", EntryType::TechReport},
      {"other", EntryType::Misc},
      {"posted-content", EntryType::Misc},
      {"book-chapter", EntryType::InBook},
  };
  // The table is searched first, so a name that is also in the CSL vocabulary, such as book or
  // dataset, takes the table's mapping.
  for (const Row& row : kWorkTypes) {
    if (row.work == type) return row.type;
  }
  // Next comes a CSL type the CSL-JSON reader maps; then any other name of the CSL vocabulary
  // becomes Misc, and only a name in neither list is an error, which fails the whole record.
  if (const auto csl = type_from_csl(type).first) return *csl;
  if (std::find(kCslTypeNames.begin(), kCslTypeNames.end(), type) != kCslTypeNames.end()) {
    return EntryType::Misc;
  }
  return fail("Unknown DOI metadata type: `" + std::string(type) + "`");
}

PersonName person_from_parts(std::optional<std::string_view> given,
                             std::optional<std::string_view> family) {
  PersonName person;
  // Blank parts count as absent, so a given name of only spaces next to a family name gives a
  // person with no given name.
  if (given && is_blank(*given)) given.reset();
  if (family && is_blank(*family)) family.reset();
  if (!family) {
    // A single name (an organisation, a mononym) delivered as a given name.
    if (given) person.family = title_case(*given);
    return person;
  }
  person.family = title_case(*family);
  if (given) person.given = clean_given(*given);
  return person;
}

Result<MetadataRecord> doi_record_from_entry(const CslJsonEntry& entry, std::string_view full_doi) {
  MetadataRecord record;
  // The published date is preferred; issued is used only when published is absent or yields no
  // date, as [[null]] does.
  record.date = date_of(entry.published);
  if (!record.date) record.date = date_of(entry.issued);
  auto type = work_type_to_entry_type(entry.type);
  if (!type) return std::unexpected(std::move(type.error()));
  record.entry_type = *type;

  if (entry.container_title) {
    if (auto container = last_string(*entry.container_title)) {
      std::string decoded = decode_xml_references(*container);
      // The container title goes to the journal for Article, to the series for Book, Proceedings
      // and InBook, and to the book title for every other type, InProceedings for example.
      switch (*type) {
        case EntryType::Article:
          record.journal_title = std::move(decoded);
          break;
        case EntryType::Book:
        case EntryType::Proceedings:
        case EntryType::InBook:
          record.series = std::move(decoded);
          break;
        default:
          record.book_title = std::move(decoded);
      }
    }
  }
  record.authors = persons(entry.author);
  record.editors = persons(entry.editor);
  record.title = title_of(entry.title ? &*entry.title : nullptr);
  record.subtitle =
      title_of(entry.subtitle && !entry.subtitle->empty() ? &entry.subtitle->front() : nullptr);
  // Volume, issue, pages, article number and source are copied as received, without decoding or
  // title-casing; the publisher below is decoded but not title-cased.
  record.volume = entry.volume;
  record.issue = entry.issue;
  record.pages = entry.page;
  record.eid = entry.article_number;
  record.source = entry.source;
  if (entry.publisher) record.publisher = decode_xml_references(*entry.publisher);
  if (entry.issn) record.issn = *entry.issn;
  if (entry.isbn) record.isbn = *entry.isbn;
  // The resolver URL of the full DOI is added to the URLs, and the full DOI, not the text it was
  // found from, becomes the record's DOI.
  record.urls.push_back(doi_resolver_url(full_doi));
  record.doi = std::string(full_doi);
  // Any update reference of type retraction marks the record retracted; other update types leave
  // the flag as it is.
  if (entry.updated_by &&
      std::any_of(entry.updated_by->begin(), entry.updated_by->end(),
                  [](const CslJsonUpdateRef& ref) { return ref.type == "retraction"; })) {
    record.retracted = true;
  }
  return record;
}

// Errors of either step pass through unchanged, and fetch_doi_metadata drops the cached answer
// when one occurs.
Result<MetadataRecord> doi_record_from_csl_json(std::string_view body, std::string_view full_doi) {
  auto entry = read_csl_json_entry(body);
  if (!entry) return std::unexpected(std::move(entry.error()));
  return doi_record_from_entry(*entry, full_doi);
}

}  // namespace citeforge::sync

/*
 * Turns an entry into a Crossref works search and reads the JSON answer back into scored
 * candidates. `search_request` wraps `search_text`, which joins the author family names, title,
 * journal, volume, issue, first publisher and year, then normalizes the query.
 * `read_search_answer` checks each returned item for the members a works record must carry, keeps
 * those scoring at least the minimum, and converts each kept item into a `MetadataRecord` through
 * `convert` and its helpers. A single failed conversion fails the whole answer; otherwise the
 * records go to `classified_candidates`.
 */
#include "sync/sources/crossref/crossref.hpp"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "base/utils.hpp"
#include "sync/doi_metadata.hpp"
#include "sync/sources/title_match.hpp"
#include "text/title_case.hpp"
#include "text/xml_refs.hpp"

namespace citeforge::sync::crossref {
namespace {

// ---------------------------------------------------------------------------
// The search text.

std::optional<std::int64_t> parse_whole_number(std::string_view text) {
  // An optional sign, then an unsigned magnitude; magnitudes above INT64_MAX are rejected so that
  // negating one stays in range, e.g. "+5" gives 5 and "-12" gives -12.
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  const auto magnitude = parse_unsigned(text);
  if (!magnitude || *magnitude > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
  const auto value = static_cast<std::int64_t>(*magnitude);
  return negative ? -value : value;
}

// A Roman numeral read greedily; nothing when a letter is left over.
std::optional<std::int64_t> parse_roman(std::string_view text) {
  // Subtractive pairs sit just before the letters they beat, so the greedy pass reads "XIV" as X
  // (10) then IV (4), giving 14.
  static constexpr std::array<std::pair<std::string_view, int>, 13> kNumerals = {{
      {"M", 1000},
      {"CM", 900},
      {"D", 500},
      {"CD", 400},
      {"C", 100},
      {"XC", 90},
      {"L", 50},
      {"XL", 40},
      {"X", 10},
      {"IX", 9},
      {"V", 5},
      {"IV", 4},
      {"I", 1},
  }};
  // Uppercasing first lets lower-case numerals such as "xiv" match the table.
  const std::string upper = ascii_uppercase(text);
  std::string_view rest = upper;
  std::int64_t value = 0;
  for (const auto& [numeral, amount] : kNumerals) {
    while (rest.starts_with(numeral)) {
      value += amount;
      rest.remove_prefix(numeral.size());
    }
  }
  if (!rest.empty()) return std::nullopt;
  return value;
}

// Numeric volumes are rewritten as plain decimals ("+5" becomes "5"), but a value of zero keeps
// the text as written.
std::string volume_text(std::string_view volume) {
  if (const auto number = parse_whole_number(volume)) {
    return *number == 0 ? std::string(volume) : std::to_string(*number);
  }
  // Only a non-empty volume of letters in one case is tried as a Roman numeral: "xiv" becomes
  // "14", while "Xiv" or "12a" passes through unchanged.
  const bool letters = !volume.empty() && std::all_of(volume.begin(), volume.end(), is_ascii_alpha);
  const bool one_case =
      std::all_of(volume.begin(), volume.end(), [](char c) { return c >= 'A' && c <= 'Z'; }) ||
      std::all_of(volume.begin(), volume.end(), [](char c) { return c >= 'a' && c <= 'z'; });
  if (letters && one_case) {
    if (const auto number = parse_roman(volume); number && *number != 0) {
      return std::to_string(*number);
    }
  }
  return std::string(volume);
}

// The first name of a list separated by "and" (any case, white space around)
// outside braces.
std::string_view first_listed_name(std::string_view list) {
  // Depth counts braces so that an "and" inside a braced group is not a separator: "{Smith and
  // Sons} and Wiley" yields "{Smith and Sons}".
  int depth = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const char c = list[i];
    if (c == '{') ++depth;
    if (c == '}') --depth;
    if (depth != 0 || !is_ascii_space(c)) continue;
    std::size_t word = i;
    while (word < list.size() && is_ascii_space(list[word])) ++word;
    // The word must be exactly "and" followed by white space, so "Anderson" does not split and a
    // trailing "and" with nothing after it is ignored.
    if (word + 3 < list.size() && equals_ignore_ascii_case(list.substr(word, 3), "and") &&
        is_ascii_space(list[word + 3])) {
      return trim_ascii(list.substr(0, i));
    }
  }
  return trim_ascii(list);
}

// The year of the entry's date, when it is a single date (a `date` without
// "/") with a year, else of the `year` field; in decimal.
std::optional<std::string> entry_year(const ResolvedEntry& entry) {
  // A `date` field takes precedence: a range containing "/" yields no year at all, even when a
  // `year` field exists.
  std::optional<std::string> year;
  if (const auto date = entry.field("date")) {
    if (date->find('/') != std::string_view::npos) return std::nullopt;
    year = parse_partial_date(trim_ascii(*date)).year;
  } else if (const auto field = entry.field("year")) {
    year = std::string(trim_ascii(*field));
  }
  if (!year) return std::nullopt;
  // Non-numeric years such as "n.d." give nothing; numeric ones are rewritten in decimal, e.g.
  // "+42" becomes "42".
  const auto number = parse_whole_number(*year);
  if (!number) return std::nullopt;
  return std::to_string(*number);
}

// ---------------------------------------------------------------------------
// The answer.

// The required members that this source does not otherwise read: their
// absence marks an answer that is not a works record.
constexpr std::array<std::string_view, 6> kRequiredUnread = {
    "content-domain", "created", "deposited", "indexed", "member", "prefix",
};

std::optional<std::string> decoded(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return decode_xml_references(*text);
}

// The first element of a title list, when it is not blank: decoded, then
// title-cased.
std::optional<std::string> title_of(const std::vector<std::string>& list) {
  // Only the first element counts; a blank first element gives nothing even if later elements hold
  // text.
  if (list.empty() || trim_unicode(list.front()).empty()) return std::nullopt;
  return title_case(decode_xml_references(list.front()));
}

// A missing key gives an empty list; a present key that is not an array is rejected through
// `bad_answer`.
std::vector<PersonName> persons(const Json& item, std::string_view key) {
  std::vector<PersonName> out;
  const Json* list = json_member(item, key);
  if (list == nullptr) return out;
  if (!list->is_array()) bad_answer("invalid type for `" + std::string(key) + "`: expected a list");
  for (const Json& element : *list) {
    // Each element must be an object.
    json_object(element, key);
    const auto given = decoded(json_optional_string(element, "given"));
    const auto family = decoded(json_optional_string(element, "family"));
    const auto name = decoded(json_optional_string(element, "name"));
    const bool has_family = family && !trim_unicode(*family).empty();
    // A name is treated as an organisation only when the family part is missing or blank.
    if (!has_family && name && !trim_unicode(*name).empty()) {
      // An organisation: its name is kept as written, never split into parts.
      out.push_back(PersonName{std::string(trim_unicode(*name)), std::nullopt, std::nullopt});
      continue;
    }
    const auto view = [](const std::optional<std::string>& text) {
      return text ? std::optional<std::string_view>(*text) : std::nullopt;
    };
    PersonName person = person_from_parts(view(given), view(family));
    // Persons left without a family name after `person_from_parts` are dropped.
    if (!person.family.empty()) out.push_back(std::move(person));
  }
  return out;
}

std::optional<PartialDate> published_date(const Json& item) {
  const Json* published = json_member(item, "published");
  if (published == nullptr) return std::nullopt;
  // Only the first list of `date-parts` is read, and at most three of its parts.
  const Json* parts = json_member(json_object(*published, "published"), "date-parts");
  if (parts == nullptr) return std::nullopt;
  if (!parts->is_array()) bad_answer("invalid type for `date-parts`: expected a list of lists");
  if (parts->empty()) return std::nullopt;
  const Json& first = parts->front();
  if (!first.is_array()) bad_answer("invalid type for `date-parts`: expected a list of lists");
  std::array<std::optional<std::string>, 3> numbers;
  for (std::size_t i = 0; i < first.size() && i < numbers.size(); ++i) {
    // A null part ends the date, so [y, null, d] keeps only the year.
    if (first[i].is_null()) break;  // an unknown part ends the date
    if (!first[i].is_number_integer()) {
      bad_answer("invalid type for `date-parts`: expected integers");
    }
    numbers[i] = std::to_string(first[i].get<std::int64_t>());
  }
  // Without a year, e.g. [[null]] or [[]], there is no date.
  if (!numbers[0]) return std::nullopt;
  return PartialDate{numbers[0], numbers[1], numbers[2]};
}

bool is_retracted(const Json& item) {
  const Json* updates = json_member(item, "updated-by");
  if (updates == nullptr) return false;
  if (!updates->is_array()) bad_answer("invalid type for `updated-by`: expected a list");
  bool retracted = false;
  for (const Json& update : *updates) {
    json_object(update, "updated-by");
    // Once a retraction is found, short-circuiting skips the type check, so later updates are only
    // checked to be objects.
    retracted = retracted || json_string(json_required(update, "type"), "type") == "retraction";
  }
  return retracted;
}

struct Item {
  const Json* json = nullptr;
  double score = 0.0;
};

Result<ScoredRecord> convert(const Json& item, double score) {
  const std::string type = json_string(json_required(item, "type"), "type");
  auto entry_type = work_type_to_entry_type(type);
  // A work type with no entry type fails this item, and through `read_search_answer` the whole
  // answer.
  if (!entry_type) return std::unexpected(std::move(entry_type.error()));

  ScoredRecord scored;
  scored.score = score;
  MetadataRecord& record = scored.record;
  record.entry_type = *entry_type;
  record.authors = persons(item, "author");
  record.editors = persons(item, "editor");
  record.title = title_of(json_string_list(item, "title"));
  record.subtitle = title_of(json_string_list(item, "subtitle"));
  std::vector<std::string> containers = json_string_list(item, "container-title");
  for (std::string& container : containers) container = decode_xml_references(container);
  // The last container title is the closest one. For types other than article, book and
  // proceedings, the one before it becomes the series, e.g. ["Series A", "Proc. B"] gives book
  // title "Proc. B" and series "Series A".
  if (!containers.empty()) {
    std::string last = containers.back();
    if (*entry_type == EntryType::Article) {
      record.journal_title = std::move(last);
    } else if (*entry_type == EntryType::Book || *entry_type == EntryType::Proceedings) {
      record.series = std::move(last);
    } else {
      record.book_title = std::move(last);
      if (containers.size() >= 2) record.series = containers[containers.size() - 2];
    }
  }
  record.volume = json_optional_string(item, "volume");
  record.issue = json_optional_string(item, "issue");
  record.pages = json_optional_string(item, "page");
  record.eid = json_optional_string(item, "article-number");
  record.doi = json_optional_string(item, "DOI");
  record.publisher = decoded(json_optional_string(item, "publisher"));
  record.issn = json_string_list(item, "ISSN");
  record.isbn = json_string_list(item, "ISBN");
  if (auto url = json_optional_string(item, "URL")) record.urls.push_back(std::move(*url));
  record.source = json_string(json_required(item, "source"), "source");
  record.date = published_date(item);
  if (is_retracted(item)) record.retracted = true;
  return scored;
}

}  // namespace

Result<std::string> search_text(const ResolvedEntry& entry) {
  const std::vector<std::string> families = author_family_names(entry);
  const std::optional<std::string> title = entry_title(entry);
  // At least a title or one family name is needed; the remaining fields only add to the query.
  if (!title && families.empty()) return fail("Not enough input data");
  std::string text;
  // Empty pieces are skipped, so no double spaces appear, e.g. families "Doe", title "X" and
  // volume "iv" give "Doe X 4" before normalization.
  const auto add = [&text](std::string_view piece) {
    if (piece.empty()) return;
    if (!text.empty()) text += ' ';
    text += piece;
  };
  for (const std::string& family : families) add(family);
  if (title) add(*title);
  // `journal` wins over `journaltitle`; only one of them is added.
  if (auto journal = entry_field_text(entry, "journal")) {
    add(*journal);
  } else if (auto journal_title = entry_field_text(entry, "journaltitle")) {
    add(*journal_title);
  }
  if (const auto volume = entry_field_text(entry, "volume")) add(volume_text(*volume));
  if (const auto issue = entry_field_text(entry, "issue")) add(*issue);
  // The raw publisher field is split before `plain_text` is applied, so the brace-aware split
  // still sees the braces.
  if (const auto publisher = entry.field("publisher")) {
    add(plain_text(first_listed_name(*publisher)));
  }
  if (const auto year = entry_year(entry)) add(*year);
  return normalize_query(text);
}

Result<SourceRequest> search_request(const ResolvedEntry& entry) {
  auto text = search_text(entry);
  if (!text) return std::unexpected(std::move(text.error()));
  return SourceRequest{
      SearchService::Crossref, "works", {{"query", std::move(*text)}, {"rows", "2"}}};
}

Result<CandidateList> read_search_answer(const ResolvedEntry& entry, std::string_view body,
                                         double minimum_score) {
  auto records = read_json_answer(body, [minimum_score](const Json& answer) {
    const Json& message =
        json_object(json_required(json_object(answer, "answer"), "message"), "message");
    const Json& items = json_required(message, "items");
    if (!items.is_array()) bad_answer("invalid type for `items`: expected a list");
    std::vector<Item> kept;
    for (const Json& item : items) {
      json_object(item, "items");
      // These members are only checked for presence; a missing one marks the answer as not a works
      // record.
      for (const std::string_view key : kRequiredUnread)
        static_cast<void>(json_required(item, key));
      static_cast<void>(json_string(json_required(item, "source"), "source"));
      const Json* score = json_member(item, "score");
      // An item without a score counts as 0, so it is kept only when the minimum is at most 0; the
      // comparison includes the minimum itself.
      const double value = score == nullptr ? 0.0 : json_number(*score, "score");
      if (value >= minimum_score) kept.push_back({&item, value});
    }
    std::vector<Result<ScoredRecord>> converted;
    // Conversion happens after filtering, so items below the minimum are never converted and
    // cannot fail the answer.
    for (const Item& item : kept) converted.push_back(convert(*item.json, item.score));
    return converted;
  });
  if (!records) return std::unexpected(std::move(records.error()));
  std::vector<ScoredRecord> scored;
  for (auto& record : *records) {
    // The first failed conversion fails the whole answer, discarding records already converted.
    if (!record) return std::unexpected(std::move(record.error()));
    scored.push_back(std::move(*record));
  }
  return classified_candidates(entry, std::move(scored));
}

}  // namespace citeforge::sync::crossref

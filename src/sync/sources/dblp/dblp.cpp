/*
 * Builds the dblp publication search request and turns its JSON answer into classified candidates.
 * `read_search_answer` hands the body to `read_json_answer`, whose callback walks
 * `result.hits.hit`, skips hits scoring below the minimum and passes each remaining hit to
 * `convert`. The resulting records then go to `classified_candidates`. In `convert`, the hit's
 * `type` is looked up in `kTypes`; the row found gives both the entry type and the record field
 * that receives the hit's `venue`.
 */
#include "sync/sources/dblp/dblp.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/utils.hpp"
#include "model/generic_entry.hpp"
#include "sync/sources/title_match.hpp"

namespace citeforge::sync::dblp {
namespace {

// Which record field a hit's venue goes into; `None` means the venue is not stored at all.
enum class VenueSlot : std::uint8_t { None, Journal, BookTitle, Series };

struct TypeRow {
  std::string_view name;
  EntryType type;
  VenueSlot venue;
};

// dblp type names are compared exactly with the hit's `type`. A name not listed leaves the entry
// type `Misc` and the venue unused. For example, "Books and Theses" gives `Book` with the venue
// stored as the series.
constexpr std::array<TypeRow, 6> kTypes = {{
    {"Journal Articles", EntryType::Article, VenueSlot::Journal},
    {"Conference and Workshop Papers", EntryType::InProceedings, VenueSlot::BookTitle},
    {"Parts in Books or Collections", EntryType::InCollection, VenueSlot::BookTitle},
    {"Books and Theses", EntryType::Book, VenueSlot::Series},
    {"Informal and Other Publications", EntryType::Unpublished, VenueSlot::None},
    {"Data and Artifacts", EntryType::Dataset, VenueSlot::None},
}};

// Keeps absence as absence; a present text is trimmed with `trim_unicode` but stays present even
// when nothing is left of it.
std::optional<std::string> trimmed(std::optional<std::string> text) {
  if (!text) return std::nullopt;
  return std::string(trim_unicode(*text));
}

// One author: the name as a string, or an object holding it in `text`.
std::string author_text(const Json& author) {
  if (author.is_object()) return json_string(json_required(author, "text"), "author.text");
  return json_string(author, "author");
}

// `authors` must be an object that holds `author`. A lone author that is not an array is read as a
// list of one, so both shapes yield the same vector in source order.
std::vector<PersonName> authors_of(const Json& info) {
  const Json& authors = json_object(json_required(info, "authors"), "authors");
  const Json& author = json_required(authors, "author");
  std::vector<PersonName> out;
  const auto add = [&out](const Json& one) { out.push_back(parse_person_name(author_text(one))); };
  if (author.is_array()) {
    for (const Json& one : author) add(one);
  } else {
    add(author);
  }
  return out;
}

// `@score`, `info`, `title`, `type`, `year` and `ee` are required; `volume`, `number`, `pages`,
// `doi` and `venue` may be missing.
ScoredRecord convert(const Json& hit) {
  ScoredRecord scored;
  scored.score = json_number(json_required(hit, "@score"), "@score");
  const Json& info = json_object(json_required(hit, "info"), "info");
  MetadataRecord& record = scored.record;
  record.authors = authors_of(info);
  record.title = trimmed(json_string(json_required(info, "title"), "title"));
  const std::string type = json_string(json_required(info, "type"), "type");
  const std::string year = json_string(json_required(info, "year"), "year");
  const std::string ee = json_string(json_required(info, "ee"), "ee");
  const std::optional<std::string> venue = trimmed(json_optional_string(info, "venue"));
  VenueSlot slot = VenueSlot::None;
  record.entry_type = EntryType::Misc;
  // The loop does not stop at a match; the names are distinct, so at most one row applies. With
  // none, the type stays `Misc` and the slot stays `None`.
  for (const TypeRow& row : kTypes) {
    if (row.name == type) {
      record.entry_type = row.type;
      slot = row.venue;
    }
  }
  // A venue whose slot is `None` (informal publications, data, unknown types) is dropped.
  if (venue) {
    if (slot == VenueSlot::Journal) record.journal_title = venue;
    if (slot == VenueSlot::BookTitle) record.book_title = venue;
    if (slot == VenueSlot::Series) record.series = venue;
  }
  // Volume and issue are kept as written, unlike pages and DOI, which are trimmed.
  record.volume = json_optional_string(info, "volume");
  record.issue = json_optional_string(info, "number");
  record.pages = trimmed(json_optional_string(info, "pages"));
  // The date carries only the trimmed year text; month and day stay empty.
  record.date = PartialDate{std::string(trim_unicode(year)), std::nullopt, std::nullopt};
  record.doi = trimmed(json_optional_string(info, "doi"));
  // The required `ee` link is appended as a URL after trimming.
  record.urls.emplace_back(trim_unicode(ee));
  return scored;
}

}  // namespace

// Only two hits are requested: enough for the score rule in `classify_candidates`, which compares
// the first score with the second.
SourceRequest search_request(const ResolvedEntry& entry) {
  return SourceRequest{SearchService::Dblp,
                       "search/publ/api",
                       {{"q", title_and_authors_query(entry)}, {"format", "json"}, {"h", "2"}}};
}

Result<CandidateList> read_search_answer(const ResolvedEntry& entry, std::string_view body,
                                         double minimum_score) {
  auto records = read_json_answer(body, [minimum_score](const Json& answer) {
    const Json& result =
        json_object(json_required(json_object(answer, "answer"), "result"), "result");
    const Json& hits = json_object(json_required(result, "hits"), "hits");
    std::vector<ScoredRecord> out;
    const Json* list = json_member(hits, "hit");
    // A `hits` object with no `hit` member is a valid answer with no records, not an error.
    if (list == nullptr) return out;
    if (!list->is_array()) bad_answer("invalid type for `hit`: expected a list");
    for (const Json& hit : *list) {
      // Hits below the minimum are dropped before they are read any further.
      const Json& one = json_object(hit, "hit");
      // A hit scoring exactly the minimum is kept; `convert` reads the score again for the record.
      if (json_number(json_required(one, "@score"), "@score") < minimum_score) continue;
      out.push_back(convert(one));
    }
    return out;
  });
  // The reader's error is passed on unchanged; only a successful list is classified.
  if (!records) return std::unexpected(std::move(records.error()));
  return classified_candidates(entry, std::move(*records));
}

}  // namespace citeforge::sync::dblp

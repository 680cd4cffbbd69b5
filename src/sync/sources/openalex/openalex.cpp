/*
 * Builds OpenAlex works requests, either by DOI filter or by title search, and reads works answers
 * into metadata records. `read_works` requires a `results` list and passes each work to `convert`.
 * `read_doi_answer` keeps only the first record under the caller's kind, while `read_title_answer`
 * sends all records through `classified_candidates`. `convert` treats almost every member as
 * optional. It title-cases the title and makes author names splittable by `ascii_name`. It also
 * uses `kTypes` both for the entry type and to decide whether the primary source's name is a
 * journal or a book title.
 */
#include "sync/sources/openalex/openalex.hpp"

#include <utility>
#include <vector>

#include "base/utils.hpp"
#include "model/doi.hpp"
#include "model/generic_entry.hpp"
#include "sync/sources/title_match.hpp"
#include "text/title_case.hpp"
#include "text/unicode.hpp"

namespace citeforge::sync::openalex {
namespace {

// Latin letters keep their accents; letters of other scripts are spelled in
// ASCII so that the name reader can split them.
std::string ascii_name(std::string_view name) {
  // Fast path: when every byte is below 0x80, the name is returned unchanged.
  const bool ascii = std::all_of(name.begin(), name.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) return std::string(name);
  std::string out;
  for (std::size_t i = 0; i < name.size();) {
    const DecodedChar c = decode_utf8(name, i);
    const std::string_view character = name.substr(i, c.length);
    i += c.length;
    // Kept as written: code points below U+0300, Latin Extended Additional (U+1E00–U+1EFF) and
    // anything not alphabetic. So "é" (U+00E9) stays, while a Cyrillic letter goes to
    // `transliterate_to_ascii`.
    const bool kept = c.cp < 0x300 || (c.cp >= 0x1E00 && c.cp <= 0x1EFF) || !is_alphabetic(c.cp);
    if (kept) {
      out += character;
      continue;
    }
    const std::string spelled = transliterate_to_ascii(character);
    // An empty spelling, or one containing "[?]", becomes a single '?', so every letter leaves
    // some trace in the name.
    if (spelled.empty() || spelled.find("[?]") != std::string::npos) {
      out += '?';
    } else {
      out += spelled;
    }
  }
  return out;
}

// Gives null when `json_member` finds nothing; a present value must pass `json_object` under the
// key's name.
const Json* object_member(const Json& object, std::string_view key) {
  const Json* value = json_member(object, key);
  return value == nullptr ? nullptr : &json_object(*value, key);
}

// At most one of `journal` and `container` is set in any row; a type with neither keeps no venue.
struct TypeRow {
  std::string_view name;
  EntryType type;
  bool journal;    // the source name is the journal
  bool container;  // the source name is the book title
};

// "review" is read as a journal article; types not in this table become `Misc` with no venue.
constexpr std::array<TypeRow, 8> kTypes = {{
    {"article", EntryType::Article, true, false},
    {"review", EntryType::Article, true, false},
    {"book", EntryType::Book, false, false},
    {"book-chapter", EntryType::InBook, false, true},
    {"proceedings-article", EntryType::InProceedings, false, true},
    {"dataset", EntryType::Dataset, false, false},
    {"dissertation", EntryType::PhdThesis, false, false},
    {"report", EntryType::TechReport, false, false},
}};

ScoredRecord convert(const Json& work) {
  // Called only for its check that the work is an object; the returned reference is not needed.
  json_object(work, "results");
  ScoredRecord scored;
  MetadataRecord& record = scored.record;
  // A title that is blank after trimming leaves `title` unset rather than empty.
  if (auto title = json_optional_string(work, "title"); title && !trim_unicode(*title).empty()) {
    record.title = title_case(*title);
  }
  if (const Json* authorships = json_member(work, "authorships")) {
    if (!authorships->is_array()) bad_answer("invalid type for `authorships`: expected a list");
    for (const Json& authorship : *authorships) {
      // Each authorship must be an object. One without an `author`, or with a blank
      // `display_name`, contributes no name.
      const Json* author = object_member(json_object(authorship, "authorships"), "author");
      if (author == nullptr) continue;
      const auto name = json_optional_string(*author, "display_name");
      if (name && !trim_unicode(*name).empty()) {
        record.authors.push_back(parse_person_name(ascii_name(*name)));
      }
    }
  }
  // The answer's DOI is normalised, so `classify_candidates` and later comparisons see one form.
  if (const auto doi = json_optional_string(work, "doi")) record.doi = normalize_doi(*doi);
  const std::optional<std::string> type = json_optional_string(work, "type");
  // With no `type` member, `entry_type` keeps the record's default; a type that is present but
  // unknown gives `Misc`.
  const TypeRow* row = nullptr;
  if (type) {
    record.entry_type = EntryType::Misc;
    for (const TypeRow& candidate : kTypes) {
      if (candidate.name == *type) row = &candidate;
    }
    if (row != nullptr) record.entry_type = row->type;
  }
  if (const Json* location = object_member(work, "primary_location")) {
    if (const Json* source = object_member(*location, "source")) {
      const auto name = json_optional_string(*source, "display_name");
      // The source name is used only when the type row says where it belongs, so works of unknown
      // type lose their venue.
      if (name && row != nullptr && row->journal) record.journal_title = name;
      if (name && row != nullptr && row->container) record.book_title = name;
      auto publisher = json_optional_string(*source, "host_organization_name");
      if (publisher && !publisher->empty()) record.publisher = std::move(publisher);
      // The ISSN list is taken from the primary source as a whole.
      record.issn = json_string_list(*source, "issn");
    }
    if (auto url = json_optional_string(*location, "landing_page_url")) {
      record.urls.push_back(std::move(*url));
    }
  }
  if (const Json* biblio = object_member(work, "biblio")) {
    record.volume = json_optional_string(*biblio, "volume");
    record.issue = json_optional_string(*biblio, "issue");
    const auto first = json_optional_string(*biblio, "first_page");
    const auto last = json_optional_string(*biblio, "last_page");
    // "100" and "112" give "100-112"; equal pages give "100"; a last page without a first page
    // gives no pages at all.
    if (first) record.pages = (last && *last != *first) ? *first + "-" + *last : *first;
  }
  if (const auto date = json_optional_string(work, "publication_date")) {
    record.date = parse_partial_date(*date);
  }
  record.source = "OpenAlex";
  // `is_retracted` must be a boolean when present; `false` leaves `retracted` as it was.
  if (const Json* retracted = json_member(work, "is_retracted")) {
    if (!retracted->is_boolean()) bad_answer("invalid type for `is_retracted`: expected a boolean");
    if (retracted->get<bool>()) record.retracted = true;
  }
  const Json* score = json_member(work, "relevance_score");
  // An unscored work counts 1.0, so two unscored works never pass the 1.5-times score rule (1.0 is
  // not above 1.5).
  scored.score = score == nullptr ? 1.0 : json_number(*score, "relevance_score");
  return scored;
}

Result<std::vector<ScoredRecord>> read_works(std::string_view body) {
  return read_json_answer(body, [](const Json& answer) {
    // `results` must be a list; every work in it is converted, in order.
    const Json& results = json_required(json_object(answer, "answer"), "results");
    if (!results.is_array()) bad_answer("invalid type for `results`: expected a list");
    std::vector<ScoredRecord> out;
    for (const Json& work : results) out.push_back(convert(work));
    return out;
  });
}

SourceRequest works_request(std::string filter, std::string_view per_page) {
  return SourceRequest{SearchService::OpenAlex,
                       "works",
                       {{"filter", std::move(filter)}, {"per-page", std::string(per_page)}}};
}

}  // namespace

SourceRequest doi_request(std::string_view doi) {
  // The DOI is inserted as given; only the answer's DOI is normalised in `convert`.
  return works_request("doi:" + std::string(doi), "1");
}

Result<SourceRequest> title_request(const ResolvedEntry& entry) {
  const std::optional<std::string> title = entry_title(entry);
  if (!title) return fail("Not enough input data");
  // Runs of non-alphanumeric characters collapse to single spaces, so "(Re)visit" becomes " Re
  // visit".
  const std::string text = normalize_query(*title);
  // A title of punctuation alone leaves a lone space: nothing to search for.
  if (trim_ascii(text).empty()) return fail("Not enough input data");
  return works_request("title.search:" + text, "2");
}

std::optional<std::string> doi_from_crossref(const CandidateList& crossref) {
  // Anything but exactly one candidate gives no DOI, and so does a single candidate without a DOI.
  if (crossref.size() != 1) return std::nullopt;
  return crossref.front().record.doi;
}

Result<CandidateList> read_doi_answer(std::string_view body, MatchKind kind) {
  auto works = read_works(body);
  if (!works) return std::unexpected(std::move(works.error()));
  CandidateList out;
  // Only the first work is used, labelled `kind` without comparison; an empty `results` list gives
  // an empty list, not a failure.
  if (!works->empty()) out.push_back({std::move(works->front().record), kind});
  return out;
}

Result<CandidateList> read_title_answer(const ResolvedEntry& entry, std::string_view body) {
  auto works = read_works(body);
  if (!works) return std::unexpected(std::move(works.error()));
  // Title answers can hold two works, so they go through the full DOI, title, pages and score
  // classification.
  return classified_candidates(entry, std::move(*works));
}

}  // namespace citeforge::sync::openalex

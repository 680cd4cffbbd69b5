// The OpenAlex source: a work looked up in the OpenAlex catalogue by DOI, or
// else by title.
//
// How the engine chooses the request for an entry:
// 1. the entry has a `doi` (`entry_doi`): `doi_request` with it, the answer
//    read by `read_doi_answer` labelled `DoiMatch`;
// 2. otherwise the Crossref lookup runs; when it succeeds and
//    `doi_from_crossref` gives a DOI: `doi_request` with that, labelled
//    `TitleMatch`;
// 3. otherwise `title_request`, read by `read_title_answer`.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "io/bib_parser.hpp"
#include "sync/record.hpp"
#include "sync/sources/utils.hpp"

namespace citeforge::sync::openalex {

// GET {base}/works with filter = "doi:{doi}" (the text as given, not
// normalised) and per-page = "1".
[[nodiscard]] SourceRequest doi_request(std::string_view doi);
// GET {base}/works with filter = "title.search:{text}" and per-page = "2",
// the text being `entry_title` cleaned by `normalize_query`. Fails with "Not
// enough input data" when there is no title or nothing is left of it.
[[nodiscard]] Result<SourceRequest> title_request(const ResolvedEntry& entry);

// The DOI of a Crossref lookup's result when it is exactly one candidate that
// has a DOI.
[[nodiscard]] std::optional<std::string> doi_from_crossref(const CandidateList& crossref);

// The first work of an answer to `doi_request`, labelled `kind`; no works
// give an empty list.
[[nodiscard]] Result<CandidateList> read_doi_answer(std::string_view body, MatchKind kind);
// The works of an answer to `title_request`, scored by `relevance_score`
// (1.0 when absent) and classified against `entry`.
[[nodiscard]] Result<CandidateList> read_title_answer(const ResolvedEntry& entry,
                                                      std::string_view body);
// Both readers fail when the body is not a works list; a JSON `null` counts
// as absent wherever it stands. Author names that are not ASCII are
// transliterated letter by letter, except Latin letters below U+0300 and in
// Latin Extended Additional ("?" for a letter without spelling).

}  // namespace citeforge::sync::openalex

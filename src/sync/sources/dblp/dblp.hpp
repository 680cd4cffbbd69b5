// The DBLP source: a search of the dblp computer-science bibliography by
// title and author family names, and the reading of its answer.
#pragma once

#include <string_view>

#include "base/error.hpp"
#include "io/bib_parser.hpp"
#include "sync/record.hpp"
#include "sync/sources/utils.hpp"

namespace citeforge::sync::dblp {

// GET {base}/search/publ/api with q = `title_and_authors_query` (possibly
// empty), format = "json", h = "2".
[[nodiscard]] SourceRequest search_request(const ResolvedEntry& entry);

// The candidates of an answer to `search_request`: hits scoring below
// `minimum_score` dropped, the rest converted and classified against `entry`.
// No `hit` member means no candidates. A hit's `doi` and `venue` may be
// missing (theses have no venue, many hits no DOI); its authors may be one
// name or a list, each a string or an object with the name in `text`. Fails
// when the body is not a search answer.
[[nodiscard]] Result<CandidateList> read_search_answer(const ResolvedEntry& entry,
                                                       std::string_view body, double minimum_score);

}  // namespace citeforge::sync::dblp

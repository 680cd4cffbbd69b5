// The Crossref source: a free-text search of the Crossref works index, and
// the reading of its answer into candidates.
#pragma once

#include <string>
#include <string_view>

#include "base/error.hpp"
#include "io/bib_parser.hpp"
#include "sync/record.hpp"
#include "sync/sources/utils.hpp"

namespace citeforge::sync::crossref {

// The search text: the authors' family names, the entry title, the journal
// (`journal`, else `journaltitle`), the volume (a whole number, or a Roman
// numeral in one letter case, in decimal; otherwise as written), the issue,
// the first name of the publisher list and the year of a single date, joined
// by spaces and cleaned by `normalize_query`. Fails with "Not enough input
// data" when the entry has neither a title nor an author.
[[nodiscard]] Result<std::string> search_text(const ResolvedEntry& entry);

// GET {base}/works with query = the search text and rows = "2".
[[nodiscard]] Result<SourceRequest> search_request(const ResolvedEntry& entry);

// The candidates of an answer to `search_request`: items scoring below
// `minimum_score` (no score counts as 0) are dropped, the rest converted and
// classified against `entry`. Fails when the body is not a works answer (a
// required member missing, a member of the wrong type) or an item's type is
// unknown ("Unknown DOI metadata type: `{type}`"). Texts are decoded once:
// character references in titles, container titles, publisher and names.
// An author given only as an organisation `name` is a family name alone; an
// author with no name at all is left out.
[[nodiscard]] Result<CandidateList> read_search_answer(const ResolvedEntry& entry,
                                                       std::string_view body, double minimum_score);

}  // namespace citeforge::sync::crossref

// Deciding which of the records a search returned describes the entry, and
// how sure that is; and the two text clean-ups the sources share: the
// significant words of a title and the free-text query.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "io/bib_parser.hpp"
#include "sync/record.hpp"
#include "sync/sources/utils.hpp"

namespace citeforge::sync {

// The label the review screen shows: "doi match", "title match", ...
[[nodiscard]] std::string_view match_kind_label(MatchKind kind);

// The words of `text` that say something: lower-cased (full Unicode), split
// into runs of alphanumeric characters, without the stop words a, an, the,
// of, in, on, for, and, or, to, with, by, from, at, as, is, its.
[[nodiscard]] std::vector<std::string> title_words(std::string_view text);

// A search query: every character that is not alphanumeric becomes a space
// and every run of white space one space. Not trimmed: the result may begin
// or end with a space.
[[nodiscard]] std::string normalize_query(std::string_view text);

// The title to search and match by: for an inbook or incollection entry with
// a chapter but no booktitle, the chapter; otherwise the title; nothing when
// that field is missing. Read by `entry_field_text`.
[[nodiscard]] std::optional<std::string> entry_title(const ResolvedEntry& entry);

// The entry title (`entry_title`) followed by the authors' family names,
// joined by single spaces and cleaned by `normalize_query`; empty pieces are
// left out. The search text of the DBLP and PubMed sources.
[[nodiscard]] std::string title_and_authors_query(const ResolvedEntry& entry);

// Whether two titles' significant-word lists match: at least five sixths of
// the shorter list's words (the entry's when equally long) occur in order in
// the other, words differing by at most one edit counting as equal. An empty
// shorter list matches nothing.
[[nodiscard]] bool titles_match(const std::vector<std::string>& entry_words,
                                const std::vector<std::string>& candidate_words);

// The decision: how the entry was matched, and the chosen candidates as
// indices into the classified list, in list order. One index for every kind
// but `AmbiguousMatch`, which selects the whole list (possibly empty).
struct MatchResult {
  MatchKind kind = MatchKind::AmbiguousMatch;
  std::vector<std::size_t> selected;
  friend bool operator==(const MatchResult&, const MatchResult&) = default;
};

// The first test that succeeds decides, the first candidate in list order
// that passes it wins:
// 1. DOI: the entry's `doi` and a candidate's `doi` are equal after
//    `normalize_doi`;
// 2. title: `entry_title` and a candidate's title match (`titles_match`);
// 3. pages: the entry's `pages` read as comma-separated ranges ("12--20",
//    "5", en and em dashes too), its first range written "{start}-{end}"
//    equals a candidate's `pages` exactly;
// 4. score, with two candidates or more: the first scores more than 1.5
//    times the second, or the second is an archive copy (publisher JSTOR or
//    Portico, ASCII case ignored) of the first, titles equal ignoring ASCII
//    case;
// otherwise the whole list is ambiguous. Never fails.
[[nodiscard]] MatchResult classify_candidates(const ResolvedEntry& entry,
                                              std::span<const ScoredRecord> candidates);

// `classify_candidates` over `records`, and the chosen records as candidates
// labelled with the resulting kind, in order.
[[nodiscard]] CandidateList classified_candidates(const ResolvedEntry& entry,
                                                  std::vector<ScoredRecord> records);

}  // namespace citeforge::sync

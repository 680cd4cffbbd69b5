// What the fuzz targets of the service answer readers share: the entry a
// search is made for, and the check of what an answer gave.
#pragma once

#include <string>

#include "fuzz_support.hpp"
#include "io/bib_parser.hpp"
#include "sync/record.hpp"

namespace citeforge::fuzz {

// A parsed .bib entry that lives as long as the process, for the readers
// that classify candidates against the entry they were searched for.
class SearchedEntry {
 public:
  SearchedEntry()
      : text_(
            "@article{k, title = {Ontologies for the semantic web: a survey}, author = "
            "{Renear, Allen and Bob Smith}, journal = {Ecology}, year = {2019}, "
            "doi = {10.1000/xyz}}") {
    auto raw = parse_raw(text_);
    require(raw.has_value(), "searched entry does not parse");
    raw_ = std::move(*raw);
    auto resolved = resolve(text_, raw_);
    require(resolved.has_value() && resolved->entries.size() == 1, "searched entry");
    resolved_ = std::move(*resolved);
  }
  [[nodiscard]] const ResolvedEntry& entry() const { return resolved_.entries.front(); }

 private:
  std::string text_;
  RawBibliography raw_;
  ResolvedBibliography resolved_;
};

// Every candidate becomes an entry that a .bib file can hold.
inline void require_usable_candidates(const sync::CandidateList& candidates) {
  for (const sync::Candidate& candidate : candidates) {
    require_writes_readable_bib(sync::record_to_generic_entry(candidate.record));
  }
}

}  // namespace citeforge::fuzz

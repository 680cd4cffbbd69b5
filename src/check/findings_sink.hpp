// Where the rules of a `check` run hand their findings.
#pragma once

#include <span>
#include <vector>

#include "check/diagnostic.hpp"
#include "io/bib_parser.hpp"

namespace citeforge::check {

// Receives the findings of one run in emission order, in parts, so that a
// consumer can finish with one batch of entries before later ones are
// checked: a file that has a finding for every entry then never holds all of
// them at once. Calls come from one thread.
class FindingsSink {
 public:
  virtual ~FindingsSink() = default;
  // Once, before any entry: the findings of the file rules, one list per
  // rule in catalogue order.
  virtual void file_findings(std::vector<DiagnosticList> findings) = 0;
  // For consecutive runs of entries in source order: the findings of the
  // entry rules on them, entry by entry.
  virtual void entry_findings(std::span<const RawEntry> entries,
                              const DiagnosticList& findings) = 0;
};

}  // namespace citeforge::check

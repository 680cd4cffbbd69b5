// Rules an entry silences for itself: a field `citeforge-ignore` listing rule
// codes ("{BIB12, BIB09}", either case) or "all". Findings of those rules that
// start inside the entry are dropped, whichever rule kind made them.
#pragma once

#include <bitset>
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "check/diagnostic.hpp"
#include "config/lint_rule.hpp"
#include "io/bib_parser.hpp"

namespace citeforge::check {

// The field's name, compared ignoring ASCII case.
inline constexpr std::string_view kIgnoreField = "citeforge-ignore";

// The rules named in the value of a citeforge-ignore field: codes separated by
// commas or blanks, or "all". A word that names no rule is reported with
// "Warning: unknown rule `{word}` in `citeforge-ignore` of entry `{key}`",
// unless `warn` is false.
[[nodiscard]] std::bitset<kLintRuleCount> silenced_rules(std::string_view value,
                                                         std::string_view key, bool warn = true);

// The entries of one file that silence rules. The entries may come in any
// order but must not overlap. `warn`: whether to report unknown codes (an
// entry checked again in the same run was reported the first time).
class Suppressions {
 public:
  explicit Suppressions(std::span<const RawEntry> entries, bool warn = true);

  [[nodiscard]] bool empty() const { return entries_.empty(); }
  // Whether a finding of `rule` starting at `start` lies in an entry that
  // silences that rule.
  [[nodiscard]] bool silences(std::size_t start, LintRule rule) const;
  // Whether some entry overlapping [from, to) silences anything.
  [[nodiscard]] bool any_within(std::size_t from, std::size_t to) const;
  // `list` without the findings silenced here, in the same order.
  [[nodiscard]] DiagnosticList without_silenced(const DiagnosticList& list) const;

 private:
  struct Silencing {
    Span entry;
    std::bitset<kLintRuleCount> rules;
  };
  std::vector<Silencing> entries_;  // by position
};

}  // namespace citeforge::check

// Table-driven tests of single check rules: a fixture text, the findings the
// rule must report on it (message, help and the text under the span, in
// emission order) and the text after applying all their fixes.
#pragma once

#include <string_view>
#include <vector>

#include "config/config.hpp"
#include "config/lint_rule.hpp"
#include "io/bib_reader.hpp"

namespace citeforge::check::testing {

struct Finding {
  std::string_view message;
  std::string_view help;
  std::string_view span;  // the source text the diagnostic points at
};

struct RuleCase {
  const char* name;
  std::string_view source;
  std::vector<Finding> findings;
  // The text after all fixes; nullptr when no finding may carry a fix.
  const char* fixed = nullptr;
};

// Runs only `rule` over each case's source and checks the findings, the
// fixed text, and that the fixed text still parses.
void expect_rule_cases(LintRule rule, Dialect dialect, std::span<const RuleCase> cases,
                       const LintConfig& config = {});

}  // namespace citeforge::check::testing

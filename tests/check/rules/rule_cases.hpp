// Table-driven tests of the title and character rules: a fixture text, the
// findings one rule must report on it (message, help, the text under the span
// and whether it carries a fix, in emission order) and the text after
// applying all their fixes.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "config/lint_rule.hpp"
#include "io/bib_reader.hpp"

namespace citeforge::check::rule_cases {

struct Finding {
  std::string_view message;
  std::string_view help;
  std::string_view span;  // the source text the diagnostic points at
  bool fixable = true;
};

struct RuleCase {
  const char* name;
  std::string_view source;
  std::vector<Finding> findings;
  // The text after all fixes; nullptr when it must equal the source.
  const char* fixed = nullptr;
};

// Runs only `rule` over each case's source and checks the findings, that
// each fix replaces exactly the reported span, the fixed text, and that the
// fixed text still parses.
void expect_rule_cases(LintRule rule, Dialect dialect, std::span<const RuleCase> cases);

}  // namespace citeforge::check::rule_cases

/*
 * Runs a table of cases for one rule through `run_checks`, with every other catalogued rule added
 * to the config's `ignore` list. For each case it compares rule, message, help and span text of
 * the findings in order, gathers all their edits, and then either requires no edits or applies
 * them, compares the result and checks that it still parses.
 */
#include "check/rules/rule_test_support.hpp"

#include <gtest/gtest.h>

#include "check/main.hpp"
#include "io/bib_parser.hpp"
#include "text/edit.hpp"

namespace citeforge::check::testing {

void expect_rule_cases(LintRule rule, Dialect dialect, std::span<const RuleCase> cases,
                       const LintConfig& config) {
  // The `ignore` list passed in is discarded; every other rule in `kLintRules` is ignored instead.
  LintConfig only = config;
  only.ignore.clear();
  for (const LintRuleInfo& info : kLintRules) {
    if (info.rule != rule) only.ignore.push_back(info.rule);
  }
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto diagnostics = run_checks(c.source, dialect, only);
    // ASSERT failures return from the whole function, so later cases are not run.
    ASSERT_TRUE(diagnostics.has_value()) << diagnostics.error().message;
    ASSERT_EQ(diagnostics->size(), c.findings.size());
    std::vector<TextEdit> edits;
    for (std::size_t i = 0; i < c.findings.size(); ++i) {
      const Diagnostic got = (*diagnostics)[i];
      const Finding& want = c.findings[i];
      SCOPED_TRACE(want.message);
      EXPECT_EQ(got.rule, rule);
      EXPECT_EQ(got.message, want.message);
      EXPECT_EQ(got.help, want.help);
      ASSERT_LE(got.start, got.end);
      ASSERT_LE(got.end, c.source.size());
      EXPECT_EQ(c.source.substr(got.start, got.end - got.start), want.span);
      edits.insert(edits.end(), got.edits.begin(), got.edits.end());
    }
    // A case without fixed text passes only if no finding produced any edit.
    if (c.fixed == nullptr) {
      EXPECT_TRUE(edits.empty());
      continue;
    }
    auto fixed = apply_edits_to_string(c.source, edits);
    ASSERT_TRUE(fixed.has_value());
    EXPECT_EQ(*fixed, c.fixed);
    EXPECT_TRUE(parse_raw(*fixed).has_value()) << "the fixed text no longer parses";
  }
}

}  // namespace citeforge::check::testing

/*
 * Tests how a per-entry `citeforge-ignore` field silences findings. silenced_rules turns the
 * field's text into a bit set of rules and prints a warning for each unknown code. run_checks then
 * drops a file rule's finding only when the entry it points into names that rule.
 */
#include "check/suppression.hpp"

#include <gtest/gtest.h>

#include <string>

#include "check/main.hpp"
#include "test_support.hpp"

namespace citeforge::check {
namespace {

// Counts the findings of one rule by walking the list with size() and operator[].
std::size_t count_of(const DiagnosticList& list, LintRule rule) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < list.size(); ++i) count += list[i].rule == rule ? 1 : 0;
  return count;
}

TEST(SilencedRules, CodesInEitherCaseOrAll) {
  const citeforge::testing::WarningCapture warnings;
  // Codes may be separated by commas, blanks or tabs, in either case, with stray separators at the
  // ends. Three codes set three bits.
  const auto some = silenced_rules(" bib12,BIB09\tBIB40 ,", "k");
  EXPECT_EQ(some.count(), 3U);
  EXPECT_TRUE(some.test(static_cast<std::size_t>(LintRule::BIB12)));
  EXPECT_TRUE(some.test(static_cast<std::size_t>(LintRule::BIB09)));
  EXPECT_TRUE(some.test(static_cast<std::size_t>(LintRule::BIB40)));
  // ALL sets every bit and, like the valid list above, prints no warning.
  EXPECT_TRUE(silenced_rules("ALL", "k").all());
  EXPECT_EQ(warnings.text(), "");
  // Both tokens are unknown, so nothing is silenced, and each one gets its own warning naming the
  // entry key.
  EXPECT_TRUE(silenced_rules("BIB03 nonsense", "key").none());
  EXPECT_EQ(warnings.text(),
            "Warning: unknown rule `BIB03` in `citeforge-ignore` of entry `key`\n"
            "Warning: unknown rule `nonsense` in `citeforge-ignore` of entry `key`\n");
}

// Findings of file rules are silenced by the entry they point into, and only
// by that one.
TEST(Suppressions, FileRuleFindingsFollowTheirEntry) {
  const std::string first = "@misc{same, title = {A}}\n";
  const std::string plain = "@misc{same, title = {B}}\n";
  const std::string silenced = "@misc{same, citeforge-ignore = {BIB08}, title = {B}}\n";
  // Runs every check on the text and returns the number of BIB08 findings. Two entries keyed
  // `same` give exactly one.
  const auto duplicates = [](const std::string& source) {
    auto findings = run_checks(source, Dialect::BibTeX, LintConfig{});
    EXPECT_TRUE(findings.has_value());
    return findings ? count_of(*findings, LintRule::BIB08) : 0;
  };
  ASSERT_EQ(duplicates(first + plain), 1U);
  EXPECT_EQ(duplicates(first + silenced), 0U);
  // Silencing another rule, or the first entry, leaves the finding.
  EXPECT_EQ(duplicates(first + "@misc{same, citeforge-ignore = {BIB16}, title = {B}}\n"), 1U);
  // The finding points into the second entry, so an ignore field on the first entry leaves it in
  // place.
  EXPECT_EQ(duplicates("@misc{same, citeforge-ignore = {BIB08}, title = {A}}\n" + plain), 1U);
}

}  // namespace
}  // namespace citeforge::check

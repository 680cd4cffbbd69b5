/*
 * Checks rule BIB35, which reports a title whose whole value sits inside one extra pair of braces
 * and offers the value without them. Both braced and quoted values are covered, in the BibTeX
 * dialect.
 */
#include <gtest/gtest.h>

#include "check/rules/rule_harness.hpp"

namespace citeforge::check {
namespace {

using rule_harness::RuleCase;

// Shared by every finding below, since neither message nor help depends on the title.
constexpr const char* kBracedMessage = "`title` is wrapped in a redundant extra pair of braces";
constexpr const char* kBracedHelp = "Remove the outer braces (protect only the words that need it)";

TEST(FullyBracedTitle, Cases) {
  // The outer braces come off while inner groups such as {DNA} stay. {{Deep}} is reported but
  // {{BERT}} and two separate groups are not. The false ending the quoted case's finding marks a
  // finding with no fix.
  const RuleCase cases[] = {
      {"braced title",
       "@misc{k, title = {{Deep Learning}}}",
       {{kBracedMessage, kBracedHelp, "{Deep Learning}"}},
       "@misc{k, title = {Deep Learning}}"},
      {"quoted value",
       "@misc{k, title = \"{Deep Learning}\"}",
       {{kBracedMessage, kBracedHelp, "{Deep Learning}"}},
       "@misc{k, title = \"Deep Learning\"}"},
      {"inner groups kept",
       "@misc{k, title = {{A {DNA} Study}}}",
       {{kBracedMessage, kBracedHelp, "{A {DNA} Study}"}},
       "@misc{k, title = {A {DNA} Study}}"},
      {"one ordinary word",
       "@misc{k, title = {{Deep}}}",
       {{kBracedMessage, kBracedHelp, "{Deep}"}},
       "@misc{k, title = {Deep}}"},
      // The outer braces keep the inner quotes from ending a quoted value.
      {"quotes inside a quoted value",
       "@misc{k, title = \"{Say \"hi\"}\"}",
       {{kBracedMessage, kBracedHelp, "{Say \"hi\"}", false}}},
      // Regressions: nothing to report.
      {"single protected word", "@misc{k, title = {{BERT}}}", {}},
      {"two groups", "@misc{k, title = {{A} and {B}}}", {}},
      {"not braced", "@misc{k, title = {Deep Learning}}", {}},
  };
  rule_harness::expect_rule_cases(LintRule::BIB35, Dialect::BibTeX, cases,
                                  {.fix_replaces_span = true});
}

}  // namespace
}  // namespace citeforge::check

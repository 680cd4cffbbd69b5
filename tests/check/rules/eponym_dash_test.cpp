/*
 * Checks rule BIB23, which finds personal names joined by a hyphen or a spaced hyphen in a title
 * and offers the en dash `--` in their place. One table of cases goes through the shared rule
 * harness in the BibTeX dialect. Each case gives a name, the source, the expected findings and,
 * where a fix applies, the expected fixed source. A finding is given as message, help and reported
 * span.
 */
#include <gtest/gtest.h>

#include "check/rules/rule_harness.hpp"

namespace citeforge::check {
namespace {

using rule_harness::RuleCase;

TEST(EponymDash, Cases) {
  // A match needs a boundary on both sides. A letter just before it, even a non-ASCII one like É,
  // stops the report, and so does a digit just after it. Only the title is looked at, so the note
  // case gets nothing.
  const RuleCase cases[] = {
      {"hyphen and spaced hyphen",
       "@misc{k, title = {Newton-Raphson and Newton - Raphson methods}}",
       {{"`Newton-Raphson` should use an en dash, not a hyphen", "Replace with `Newton--Raphson`",
         "Newton-Raphson"},
        {"`Newton - Raphson` should use an en dash, not a hyphen", "Replace with `Newton--Raphson`",
         "Newton - Raphson"}},
       "@misc{k, title = {Newton--Raphson and Newton--Raphson methods}}"},
      {"four names",
       "@misc{k, title = {The Broyden - Fletcher - Goldfarb - Shanno update}}",
       {{"`Broyden - Fletcher - Goldfarb - Shanno` should use an en dash, not a hyphen",
         "Replace with `Broyden--Fletcher--Goldfarb--Shanno`",
         "Broyden - Fletcher - Goldfarb - Shanno"}},
       "@misc{k, title = {The Broyden--Fletcher--Goldfarb--Shanno update}}"},
      // Both names match; the list puts the longer first, and its fix wins.
      {"name inside a longer name",
       "@misc{k, title = {Lempel-Ziv-Welch coding}}",
       {{"`Lempel-Ziv-Welch` should use an en dash, not a hyphen",
         "Replace with `Lempel--Ziv--Welch`", "Lempel-Ziv-Welch"},
        {"`Lempel-Ziv` should use an en dash, not a hyphen", "Replace with `Lempel--Ziv`",
         "Lempel-Ziv"}},
       "@misc{k, title = {Lempel--Ziv--Welch coding}}"},
      {"punctuation around",
       "@misc{k, title = \"«Box-Cox»\"}",
       {{"`Box-Cox` should use an en dash, not a hyphen", "Replace with `Box--Cox`", "Box-Cox"}},
       "@misc{k, title = \"«Box--Cox»\"}"},
      // Regressions: nothing to report.
      {"already dashed", "@misc{k, title = {The Newton--Raphson method}}", {}},
      {"en dash", "@misc{k, title = {The Newton–Raphson method}}", {}},
      {"inside a word", "@misc{k, title = {Non-Newton-Raphsonian}}", {}},
      {"letter before", "@misc{k, title = {ÉNewton-Raphson}}", {}},
      {"digit after", "@misc{k, title = {Box-Cox2}}", {}},
      {"other field", "@misc{k, note = {Newton-Raphson}}", {}},
  };
  // In each case with a fix, the fixed text is the source with the reported span swapped for the
  // help's replacement. For Lempel-Ziv-Welch only the longer span's replacement appears in the
  // fixed text.
  rule_harness::expect_rule_cases(LintRule::BIB23, Dialect::BibTeX, cases,
                                  {.fix_replaces_span = true});
}

}  // namespace
}  // namespace citeforge::check

/*
 * Tests BIB24 in a BibTeX file: each `&`, `%` or `#` in the text of a TeX field is reported at
 * that single character, with a fix that writes it escaped. The harness runs with
 * `fix_replaces_span`, so each fix must be one edit that replaces exactly the reported character.
 * Findings come in source order, including across the pieces of a concatenation.
 */
#include <gtest/gtest.h>

#include "check/rules/rule_harness.hpp"

namespace citeforge::check {
namespace {

using rule_harness::RuleCase;

// "&", "%" and "#" in the text of a TeX field need a backslash; an odd number
// of backslashes before one escapes it, and an "&" that starts a character
// reference is left to BIB26.
TEST(UnescapedTexChar, Cases) {
  // Backslashes are counted: with two before `%` it stays unescaped and the fix adds a third,
  // while three backslashes escape it. A `#` between pieces is concatenation syntax, but inside a
  // quoted piece it is text. URL, DOI, eprint and file values are not checked. After an `&amp;`
  // entity, only the lone `&` is reported.
  const RuleCase cases[] = {
      {"ampersand",
       "@misc{k, journal = {Fish & Chips}}",
       {{"Unescaped `&` is a special TeX character", "Replace with `\\&`", "&"}},
       "@misc{k, journal = {Fish \\& Chips}}"},
      {"all three in order",
       "@misc{k, note = \"#1 & 50%\"}",
       {{"Unescaped `#` is a special TeX character", "Replace with `\\#`", "#"},
        {"Unescaped `&` is a special TeX character", "Replace with `\\&`", "&"},
        {"Unescaped `%` is a special TeX character", "Replace with `\\%`", "%"}},
       "@misc{k, note = \"\\#1 \\& 50\\%\"}"},
      {"two backslashes do not escape",
       "@misc{k, note = {50\\\\% off}}",
       {{"Unescaped `%` is a special TeX character", "Replace with `\\%`", "%"}},
       "@misc{k, note = {50\\\\\\% off}}"},
      {"after an entity",
       "@misc{k, title = {R&amp;D & more}}",
       {{"Unescaped `&` is a special TeX character", "Replace with `\\&`", "&"}},
       "@misc{k, title = {R&amp;D \\& more}}"},
      {"each piece of a concatenation",
       "@misc{k, title = {A&} # \"B#\"}",
       {{"Unescaped `&` is a special TeX character", "Replace with `\\&`", "&"},
        {"Unescaped `#` is a special TeX character", "Replace with `\\#`", "#"}},
       "@misc{k, title = {A\\&} # \"B\\#\"}"},
      // Regressions: nothing to report.
      {"escaped", "@misc{k, note = {50\\% off \\& \\#1}}", {}},
      {"three backslashes escape", "@misc{k, note = {a\\\\\\&b}}", {}},
      {"url", "@misc{k, url = {http://h/?a=1&b=2#top}}", {}},
      {"doi eprint file", "@misc{k, DOI = {10.1000/a&b}, eprint = {a%b}, File = {a#b.pdf}}", {}},
      {"concatenation syntax", "@misc{k, title = \"Part \" # subtitle}", {}},
      {"entity only", "@misc{k, title = {R&amp;D}}", {}},
  };
  // Settling is left on, so each fixed text must draw no further BIB24 finding.
  rule_harness::expect_rule_cases(LintRule::BIB24, Dialect::BibTeX, cases,
                                  {.fix_replaces_span = true});
}

}  // namespace
}  // namespace citeforge::check

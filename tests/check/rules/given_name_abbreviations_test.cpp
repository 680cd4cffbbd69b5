/*
 * Checks rule BIB09 on author given names under the two given-name styles of LintConfig. Each test
 * builds a config with the style and hands its cases to the harness. Here a finding names its span
 * by a marked copy of the source, with the span in square brackets. Full style only reports, while
 * abbreviated style also rewrites. The dialect decides whether a non-ASCII initial is written as a
 * TeX command or as the character itself.
 */
#include <gtest/gtest.h>

#include "check/rules/rule_harness.hpp"
#include "check/rules/rules.hpp"

namespace citeforge::check {
namespace {

using rule_harness::expect_rule_cases;
using rule_harness::RuleCase;

// Starts from a default LintConfig so that the given-name style is the only setting that differs
// between the tests.
LintConfig style(NameStyle given_names) {
  LintConfig config;
  config.given_name_style = given_names;
  return config;
}

// In full style, a given name made only of abbreviated words is reported
// without a fix; names without given names and editors are not looked at.
TEST(GivenNameAbbreviations, FullStyle) {
  // An empty given name after a comma is reported with an empty span right after the comma.
  // Nothing is reported for a single full word among initials, a TeX dot accent such as \.{Z}, a
  // name with no given part, the editor field, or a value joined with #.
  const std::vector<RuleCase> cases = {
      {"one abbreviated name",
       "@a{k, author = {Smith, John and Doe, J.}}",
       {{.message = "Expected given names in full, got 'J.'",
         .help = "Replace with full name",
         .marked = "@a{k, author = {Smith, John and Doe, [J.]}}"}}},
      {"every word abbreviated",
       "@a{k, author = {J. R. Tolkien}}",
       {{.message = "Expected given names in full, got 'J. R.'",
         .help = "Replace with full name",
         .marked = "@a{k, author = {[J. R.] Tolkien}}"}}},
      {"empty given name counts",
       "@a{k, author = {Smith,}}",
       {{.message = "Expected given names in full, got ''",
         .help = "Replace with full name",
         .marked = "@a{k, author = {Smith,[]}}"}}},
      {"one full word is enough", "@a{k, author = {Doe, J. Robert}}", {}},
      {"dot accent is no abbreviation", "@a{k, author = {Doe, \\.{Z}aneta}}", {}},
      {"family name only", "@a{k, author = {{NASA} and Aristotle}}", {}},
      {"editors are not checked", "@a{k, editor = {Doe, J.}}", {}},
      {"concatenated value is skipped", "@a{k, author = {Doe, J.} # { and Roe, K.}}", {}},
  };
  expect_rule_cases(LintRule::BIB09, Dialect::BibTeX, cases, {.config = style(NameStyle::Full)});
}

// In abbreviated style, dots must be followed by a space (one edit per dot,
// in one finding), and names written in full are replaced by their initials.
TEST(GivenNameAbbreviations, AbbreviatedStyle) {
  // Each run of initials that lacks spaces gives one finding over the whole run, and its fix puts
  // a space after every dot: J.R.K. becomes J. R. K., and J.-P. becomes J. -P. Written-out words
  // become their first letter plus a dot, with braces dropped, a TeX accent read as its letter,
  // and Jean-Pierre giving J.-P.
  const std::vector<RuleCase> cases = {
      {"full name replaced by initials",
       "@a{k, author = {Smith, John and Doe, J.}}",
       {{.message = "Expected abbreviated given names, got 'John'",
         .help = "Replace with `J.`",
         .marked = "@a{k, author = {Smith, [John] and Doe, J.}}"}},
       "@a{k, author = {Smith, J. and Doe, J.}}"},
      {"given names before the family name",
       "@a{k, author = \"John Ronald Tolkien\"}",
       {{.message = "Expected abbreviated given names, got 'John Ronald'",
         .help = "Replace with `J. R.`",
         .marked = "@a{k, author = \"[John Ronald] Tolkien\"}"}},
       "@a{k, author = \"J. R. Tolkien\"}"},
      {"missing spaces after dots",
       "@a{k, author = {Smith, J.R.K.}}",
       {{.message = "Abbreviations must be followed by space",
         .help = "Add spaces",
         .marked = "@a{k, author = {Smith, [J.R.K.]}}"}},
       "@a{k, author = {Smith, J. R. K.}}"},
      {"hyphenated initials get a space as well",
       "@a{k, author = {Smith, J.-P.}}",
       {{.message = "Abbreviations must be followed by space",
         .help = "Add spaces",
         .marked = "@a{k, author = {Smith, [J.-P.]}}"}},
       "@a{k, author = {Smith, J. -P.}}"},
      {"hyphenated name gives hyphenated initials",
       "@a{k, author = {Smith, Jean-Pierre}}",
       {{.message = "Expected abbreviated given names, got 'Jean-Pierre'",
         .help = "Replace with `J.-P.`",
         .marked = "@a{k, author = {Smith, [Jean-Pierre]}}"}},
       "@a{k, author = {Smith, J.-P.}}",
       false},  // the next run asks for a space after "J."
      {"partly abbreviated",
       "@a{k, author = {Doe, J. Robert}}",
       {{.message = "Expected abbreviated given names, got 'J. Robert'",
         .help = "Replace with `J. R.`",
         .marked = "@a{k, author = {Doe, [J. Robert]}}"}},
       "@a{k, author = {Doe, J. R.}}"},
      {"non-ASCII initial written as TeX in BibTeX",
       "@a{k, author = {Doe, Émile}}",
       {{.message = "Expected abbreviated given names, got 'Émile'",
         .help = "Replace with `{\\'E}.`",
         .marked = "@a{k, author = {Doe, [Émile]}}"}},
       "@a{k, author = {Doe, {\\'E}.}}"},
      {"TeX accent read as its letter",
       "@a{k, author = {Doe, \\.{Z}aneta}}",
       {{.message = "Expected abbreviated given names, got '\\.{Z}aneta'",
         .help = "Replace with `{\\.Z}.`",
         .marked = "@a{k, author = {Doe, [\\.{Z}aneta]}}"}},
       "@a{k, author = {Doe, {\\.Z}.}}"},
      {"braced given name",
       "@a{k, author = {Doe, {Jean} Paul}}",
       {{.message = "Expected abbreviated given names, got '{Jean} Paul'",
         .help = "Replace with `J. P.`",
         .marked = "@a{k, author = {Doe, [{Jean} Paul]}}"}},
       "@a{k, author = {Doe, J. P.}}"},
      {"corporate name with a comma", "@a{k, author = {{Barnes, Noble Inc} and Doe, J.}}", {}},
      {"unknown TeX command cannot be read", "@a{k, author = {Doe, \\relax John}}", {}},
      {"no letter to abbreviate", "@a{k, author = {Doe, 123}}", {}},
      {"already abbreviated", "@a{k, author = {Doe, J. R. and Roe, K.}}", {}},
      {"empty given name", "@a{k, author = {Smith,}}", {}},
  };
  // The trailing false on the Jean-Pierre case goes with a fixed text that, by its comment, a
  // second run still reports. In BibTeX the initial of É is written {\'E}. A name led by \relax,
  // one with no letter, or an empty given name is left alone here, unlike the empty name in full
  // style.
  expect_rule_cases(LintRule::BIB09, Dialect::BibTeX, cases,
                    {.config = style(NameStyle::Abbreviated)});
}

// A BibLaTeX file gets Unicode initials, also from TeX accents.
TEST(GivenNameAbbreviations, AbbreviatedStyleInBibLaTeX) {
  // The same kind of names as in the BibTeX test come out as É., whether written as the character
  // or as the TeX accent {\'E}.
  const std::vector<RuleCase> cases = {
      {"TeX accent becomes a Unicode initial",
       "@a{k, author = {Doe, {\\'E}mile}}",
       {{.message = "Expected abbreviated given names, got '{\\'E}mile'",
         .help = "Replace with `É.`",
         .marked = "@a{k, author = {Doe, [{\\'E}mile]}}"}},
       "@a{k, author = {Doe, É.}}"},
      {"Unicode initial kept",
       "@a{k, author = {Doe, Émile}}",
       {{.message = "Expected abbreviated given names, got 'Émile'",
         .help = "Replace with `É.`",
         .marked = "@a{k, author = {Doe, [Émile]}}"}},
       "@a{k, author = {Doe, É.}}"},
  };
  expect_rule_cases(LintRule::BIB09, Dialect::BibLaTeX, cases,
                    {.config = style(NameStyle::Abbreviated)});
}

}  // namespace
}  // namespace citeforge::check

/*
 * Tests two rules through the single-rule harness: BIB27, which rewrites known publisher names to
 * one canonical spelling, and BIB12, which reports places written without a comma-separated state
 * or country. Each table case gives a fixture entry, the findings expected in emission order with
 * their span shown in brackets, and the text after all fixes; `expect_rule_cases` runs the rule
 * alone through `run_checks` and also re-checks each fixed text. A loop over `publisher_keys()`
 * calls `run_rule` and `fixed_text` directly, in both dialects, to show every suggestion is itself
 * canonical. `places` builds the config that picks the location style BIB12 runs under.
 */
#include <gtest/gtest.h>

#include <string>

#include "check/rules/rule_harness.hpp"
#include "check/rules/rules.hpp"
#include "tables/venue_tables.hpp"

namespace citeforge::check {
namespace {

using rule_harness::expect_rule_cases;
using rule_harness::fixed_text;
using rule_harness::RuleCase;
using rule_harness::run_rule;

// Known publishers are written canonically; in a BibTeX file accents are TeX
// and in both dialects "&" is escaped.
TEST(PublisherNormalization, BibTeX) {
  // The expected findings use `marked`, which pins the span inside the whole source rather than
  // only its text. In the three-field case only the first and third values are reported, so the
  // fixed text rewrites those two and leaves the middle one untouched. Cases with an empty
  // findings list give no fixed text, so the harness also demands that no edit is produced. A
  // bare, unbraced value such as `springer` is an abbreviation name rather than literal text, so
  // it draws no finding.
  const std::vector<RuleCase> cases = {
      {"other spelling",
       "@a{k, publisher = {Springer-Verlag}}",
       {{.message = "Non-canonical publisher name",
         .help = "Replace with `Springer`",
         .marked = "@a{k, publisher = {[Springer-Verlag]}}"}},
       "@a{k, publisher = {Springer}}"},
      {"former name",
       "@a{k, publisher = \"North-Holland\"}",
       {{.message = "Non-canonical publisher name",
         .help = "Replace with `Elsevier`",
         .marked = "@a{k, publisher = \"[North-Holland]\"}"}},
       "@a{k, publisher = \"Elsevier\"}"},
      {"accent as TeX",
       "@a{k, publisher = {Birkhauser Boston}}",
       {{.message = "Non-canonical publisher name",
         .help = "Replace with `Birkh{\\\"a}user`",
         .marked = "@a{k, publisher = {[Birkhauser Boston]}}"}},
       "@a{k, publisher = {Birkh{\\\"a}user}}"},
      {"accent in a quoted value keeps its quote inside braces",
       "@a{k, publisher = \"Birkhauser\"}",
       {{.message = "Non-canonical publisher name",
         .help = "Replace with `Birkh{\\\"a}user`",
         .marked = "@a{k, publisher = \"[Birkhauser]\"}"}},
       "@a{k, publisher = \"Birkh{\\\"a}user\"}"},
      {"ampersand escaped",
       "@a{k, publisher = {Wiley}}",
       {{.message = "Non-canonical publisher name",
         .help = "Replace with `John Wiley \\& Sons`",
         .marked = "@a{k, publisher = {[Wiley]}}"}},
       "@a{k, publisher = {John Wiley \\& Sons}}"},
      {"unescaped ampersand",
       "@a{k, publisher = {Taylor & Francis}}",
       {{.message = "Non-canonical publisher name",
         .help = "Replace with `Taylor \\& Francis`",
         .marked = "@a{k, publisher = {[Taylor & Francis]}}"}},
       "@a{k, publisher = {Taylor \\& Francis}}"},
      {"every publisher field",
       "@a{k, publisher = {ACM}, Publisher = {IEEE}, publisher = {SIAM}}",
       {{.message = "Non-canonical publisher name",
         .help = "Replace with `Association for Computing Machinery`",
         .marked = "@a{k, publisher = {[ACM]}, Publisher = {IEEE}, publisher = {SIAM}}"},
        {.message = "Non-canonical publisher name",
         .help = "Replace with `Society for Industrial and Applied Mathematics`",
         .marked = "@a{k, publisher = {ACM}, Publisher = {IEEE}, publisher = {[SIAM]}}"}},
       "@a{k, publisher = {Association for Computing Machinery}, Publisher = {IEEE}, publisher "
       "= {Society for Industrial and Applied Mathematics}}"},
      {"canonical already", "@a{k, publisher = {Birkh{\\\"a}user}}", {}},
      {"unknown publisher", "@a{k, publisher = {Small Press}}", {}},
      {"abbreviation name", "@a{k, publisher = springer}", {}},
  };
  // No options are passed, so the rule runs with a default config and every fixed text is checked
  // again to confirm the rule reports nothing more on it.
  expect_rule_cases(LintRule::BIB27, Dialect::BibTeX, cases);
}

// In BibLaTeX the canonical accent is a Unicode character, so a TeX-accented name that passes in
// BibTeX is reported here, while `&` is still escaped.
TEST(PublisherNormalization, BibLaTeX) {
  // A longer variant with a trailing suffix and a raw `&` maps to the same canonical name that the
  // BibTeX table suggests.
  const std::vector<RuleCase> cases = {
      {"accent as Unicode",
       "@a{k, publisher = {Birkh{\\\"a}user}}",
       {{.message = "Non-canonical publisher name",
         .help = "Replace with `Birkhäuser`",
         .marked = "@a{k, publisher = {[Birkh{\\\"a}user]}}"}},
       "@a{k, publisher = {Birkhäuser}}"},
      {"ampersand escaped",
       "@a{k, publisher = {John Wiley & Sons Ltd}}",
       {{.message = "Non-canonical publisher name",
         .help = "Replace with `John Wiley \\& Sons`",
         .marked = "@a{k, publisher = {[John Wiley & Sons Ltd]}}"}},
       "@a{k, publisher = {John Wiley \\& Sons}}"},
      {"canonical already", "@a{k, publisher = {Birkhäuser}}", {}},
  };
  expect_rule_cases(LintRule::BIB27, Dialect::BibLaTeX, cases);
}

// The suggestion for every publisher key is itself canonical, in both dialects.
TEST(PublisherNormalization, SuggestionsSettleForEveryKey) {
  // Each key is put in a braced publisher field and run once per dialect; the fix must resolve it
  // to a name that the same rule then accepts.
  for (const PublisherKey& key : publisher_keys()) {
    // Labels any failure in this iteration with the key, since the loop runs over a whole table.
    SCOPED_TRACE(key.key);
    for (const Dialect dialect : {Dialect::BibTeX, Dialect::BibLaTeX}) {
      const std::string source = "@a{k, publisher = {" + std::string(key.key) + "}}";
      // Calls the rule function directly rather than through `run_checks`, which avoids the
      // per-run setup for each of the many keys.
      const DiagnosticList found = run_rule(LintRule::BIB27, source, dialect);
      const std::string fixed = fixed_text(source, found);
      // Every listed key must draw exactly one finding, so no key may already be the canonical
      // spelling in either dialect.
      EXPECT_EQ(found.size(), 1U);
      // On failure the fixed text is printed, showing which suggestion is itself still reported.
      EXPECT_TRUE(run_rule(LintRule::BIB27, fixed, dialect).empty()) << fixed;
    }
  }
}

// Only the location style differs from a default config; the harness replaces its `ignore` list,
// so nothing else needs setting.
LintConfig places(LocationStyle style) {
  LintConfig config;
  config.location_style = style;
  return config;
}

// Places without a comma are reported; a known one is completed with its
// country or state, in TeX in a BibTeX file.
TEST(LocationState, WithState) {
  // Both `address` and `location` are checked, in braced or quoted values. A place the tables do
  // not know still gets a finding, but with generic help and no fix; its case gives no fixed text,
  // so its expected fixability defaults to false.
  const std::vector<RuleCase> cases = {
      {"known city",
       "@a{k, address = {Berlin}}",
       {{.message = "Found location without state/country",
         .help = "Replace with `Berlin, Germany`",
         .marked = "@a{k, address = {[Berlin]}}"}},
       "@a{k, address = {Berlin, Germany}}"},
      {"other spelling, location field",
       "@a{k, location = \"München\"}",
       {{.message = "Found location without state/country",
         .help = "Replace with `Munich, Germany`",
         .marked = "@a{k, location = \"[München]\"}"}},
       "@a{k, location = \"Munich, Germany\"}"},
      {"completion with an accent is written as TeX",
       "@a{k, address = {Dusseldorf}}",
       {{.message = "Found location without state/country",
         .help = "Replace with `D{\\\"u}sseldorf, Germany`",
         .marked = "@a{k, address = {[Dusseldorf]}}"}},
       "@a{k, address = {D{\\\"u}sseldorf, Germany}}"},
      {"unknown place, no fix",
       "@a{k, address = {Cambridge}}",
       {{.message = "Found location without state/country",
         .help = "Add state/country like `Berlin, Germany`",
         .marked = "@a{k, address = {[Cambridge]}}"}}},
      {"with a comma already", "@a{k, address = {Berlin, Germany}}", {}},
      {"Singapore needs nothing", "@a{k, address = {Singapore}}", {}},
      {"abbreviation name", "@a{k, address = berlin}", {}},
  };
  // Under the `WithState` style, completions in a BibTeX file are written with TeX accents, for
  // example Dusseldorf becomes `D{\"u}sseldorf, Germany`.
  expect_rule_cases(LintRule::BIB12, Dialect::BibTeX, cases,
                    {.config = places(LocationStyle::WithState)});

  // The same completion stays as a Unicode character when the dialect is BibLaTeX.
  const std::vector<RuleCase> biblatex = {
      {"completion stays Unicode",
       "@a{k, location = {Dusseldorf}}",
       {{.message = "Found location without state/country",
         .help = "Replace with `Düsseldorf, Germany`",
         .marked = "@a{k, location = {[Dusseldorf]}}"}},
       "@a{k, location = {Düsseldorf, Germany}}"},
  };
  expect_rule_cases(LintRule::BIB12, Dialect::BibLaTeX, biblatex,
                    {.config = places(LocationStyle::WithState)});
}

TEST(LocationState, WithoutStateReportsNothing) {
  // With `WithoutState` neither a known city nor an unknown place is reported, so the whole list
  // must be empty.
  EXPECT_TRUE(run_rule(LintRule::BIB12, "@a{k, address = {Berlin}, location = {Cambridge}}",
                       Dialect::BibTeX, places(LocationStyle::WithoutState))
                  .empty());
}

}  // namespace
}  // namespace citeforge::check

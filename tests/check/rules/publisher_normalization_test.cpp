#include <gtest/gtest.h>

#include <string>

#include "check/rules/rule_fixture.hpp"
#include "check/rules/rules.hpp"
#include "tables/venue_tables.hpp"

namespace citeforge::check {
namespace {

using fixture::expect_cases;
using fixture::RuleCase;
using fixture::run_rule;

// Known publishers are written canonically; in a BibTeX file accents are TeX
// and in both dialects "&" is escaped.
TEST(PublisherNormalization, BibTeX) {
  const std::vector<RuleCase> cases = {
      {"other spelling",
       "@a{k, publisher = {Springer-Verlag}}",
       {"Non-canonical publisher name | Replace with `Springer` | "
        "@a{k, publisher = {[Springer-Verlag]}}"},
       "@a{k, publisher = {Springer}}"},
      {"former name",
       "@a{k, publisher = \"North-Holland\"}",
       {"Non-canonical publisher name | Replace with `Elsevier` | "
        "@a{k, publisher = \"[North-Holland]\"}"},
       "@a{k, publisher = \"Elsevier\"}"},
      {"accent as TeX",
       "@a{k, publisher = {Birkhauser Boston}}",
       {"Non-canonical publisher name | Replace with `Birkh{\\\"a}user` | "
        "@a{k, publisher = {[Birkhauser Boston]}}"},
       "@a{k, publisher = {Birkh{\\\"a}user}}"},
      {"accent in a quoted value keeps its quote inside braces",
       "@a{k, publisher = \"Birkhauser\"}",
       {"Non-canonical publisher name | Replace with `Birkh{\\\"a}user` | "
        "@a{k, publisher = \"[Birkhauser]\"}"},
       "@a{k, publisher = \"Birkh{\\\"a}user\"}"},
      {"ampersand escaped",
       "@a{k, publisher = {Wiley}}",
       {"Non-canonical publisher name | Replace with `John Wiley \\& Sons` | "
        "@a{k, publisher = {[Wiley]}}"},
       "@a{k, publisher = {John Wiley \\& Sons}}"},
      {"unescaped ampersand",
       "@a{k, publisher = {Taylor & Francis}}",
       {"Non-canonical publisher name | Replace with `Taylor \\& Francis` | "
        "@a{k, publisher = {[Taylor & Francis]}}"},
       "@a{k, publisher = {Taylor \\& Francis}}"},
      {"every publisher field",
       "@a{k, publisher = {ACM}, Publisher = {IEEE}, publisher = {SIAM}}",
       {"Non-canonical publisher name | Replace with `Association for Computing Machinery` | "
        "@a{k, publisher = {[ACM]}, Publisher = {IEEE}, publisher = {SIAM}}",
        "Non-canonical publisher name | Replace with `Society for Industrial and Applied "
        "Mathematics` | @a{k, publisher = {ACM}, Publisher = {IEEE}, publisher = {[SIAM]}}"},
       "@a{k, publisher = {Association for Computing Machinery}, Publisher = {IEEE}, publisher "
       "= {Society for Industrial and Applied Mathematics}}"},
      {"canonical already", "@a{k, publisher = {Birkh{\\\"a}user}}", {}},
      {"unknown publisher", "@a{k, publisher = {Small Press}}", {}},
      {"abbreviation name", "@a{k, publisher = springer}", {}},
  };
  expect_cases(&publisher_normalization, cases, Dialect::BibTeX);
}

TEST(PublisherNormalization, BibLaTeX) {
  const std::vector<RuleCase> cases = {
      {"accent as Unicode",
       "@a{k, publisher = {Birkh{\\\"a}user}}",
       {"Non-canonical publisher name | Replace with `Birkhäuser` | "
        "@a{k, publisher = {[Birkh{\\\"a}user]}}"},
       "@a{k, publisher = {Birkhäuser}}"},
      {"ampersand escaped",
       "@a{k, publisher = {John Wiley & Sons Ltd}}",
       {"Non-canonical publisher name | Replace with `John Wiley \\& Sons` | "
        "@a{k, publisher = {[John Wiley & Sons Ltd]}}"},
       "@a{k, publisher = {John Wiley \\& Sons}}"},
      {"canonical already", "@a{k, publisher = {Birkhäuser}}", {}},
  };
  expect_cases(&publisher_normalization, cases, Dialect::BibLaTeX);
}

// The suggestion for every publisher key is itself canonical, in both dialects.
TEST(PublisherNormalization, SuggestionsSettleForEveryKey) {
  for (const PublisherKey& key : publisher_keys()) {
    SCOPED_TRACE(key.key);
    for (const Dialect dialect : {Dialect::BibTeX, Dialect::BibLaTeX}) {
      const std::string source = "@a{k, publisher = {" + std::string(key.key) + "}}";
      const auto found = run_rule(&publisher_normalization, source, dialect);
      const std::string fixed = fixture::fixed_text(source, found);
      EXPECT_EQ(found.size(), 1U);
      EXPECT_TRUE(run_rule(&publisher_normalization, fixed, dialect).empty()) << fixed;
    }
  }
}

LintConfig places(LocationStyle style) {
  LintConfig config;
  config.location_style = style;
  return config;
}

// Places without a comma are reported; a known one is completed with its
// country or state, in TeX in a BibTeX file.
TEST(LocationState, WithState) {
  const std::vector<RuleCase> cases = {
      {"known city",
       "@a{k, address = {Berlin}}",
       {"Found location without state/country | Replace with `Berlin, Germany` | "
        "@a{k, address = {[Berlin]}}"},
       "@a{k, address = {Berlin, Germany}}"},
      {"other spelling, location field",
       "@a{k, location = \"München\"}",
       {"Found location without state/country | Replace with `Munich, Germany` | "
        "@a{k, location = \"[München]\"}"},
       "@a{k, location = \"Munich, Germany\"}"},
      {"completion with an accent is written as TeX",
       "@a{k, address = {Dusseldorf}}",
       {"Found location without state/country | Replace with `D{\\\"u}sseldorf, Germany` | "
        "@a{k, address = {[Dusseldorf]}}"},
       "@a{k, address = {D{\\\"u}sseldorf, Germany}}"},
      {"unknown place, no fix",
       "@a{k, address = {Cambridge}}",
       {"Found location without state/country | Add state/country like `Berlin, Germany` | "
        "@a{k, address = {[Cambridge]}}"}},
      {"with a comma already", "@a{k, address = {Berlin, Germany}}", {}},
      {"Singapore needs nothing", "@a{k, address = {Singapore}}", {}},
      {"abbreviation name", "@a{k, address = berlin}", {}},
  };
  expect_cases(&location_state, cases, Dialect::BibTeX, places(LocationStyle::WithState));

  const std::vector<RuleCase> biblatex = {
      {"completion stays Unicode",
       "@a{k, location = {Dusseldorf}}",
       {"Found location without state/country | Replace with `Düsseldorf, Germany` | "
        "@a{k, location = {[Dusseldorf]}}"},
       "@a{k, location = {Düsseldorf, Germany}}"},
  };
  expect_cases(&location_state, biblatex, Dialect::BibLaTeX, places(LocationStyle::WithState));
}

TEST(LocationState, WithoutStateReportsNothing) {
  EXPECT_TRUE(run_rule(&location_state, "@a{k, address = {Berlin}, location = {Cambridge}}",
                       Dialect::BibTeX, places(LocationStyle::WithoutState))
                  .empty());
}

}  // namespace
}  // namespace citeforge::check

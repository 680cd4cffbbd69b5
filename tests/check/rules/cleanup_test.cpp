#include "check/rules/cleanup.hpp"

#include <gtest/gtest.h>

#include <string>

#include "check/main.hpp"
#include "check/rules/rule_harness.hpp"
#include "io/bib_parser.hpp"
#include "text/edit.hpp"

namespace citeforge::check {
namespace {

// Written entries come out with references decoded, TeX specials escaped and
// characters in the dialect's form, also where one fix leads to another.
TEST(CleanWrittenEntries, Cases) {
  struct Case {
    const char* name;
    Dialect dialect;
    std::string_view text;
    std::string_view expected;
  };
  constexpr Case kCases[] = {
      {"entity then TeX spelling", Dialect::BibTeX,
       "@article{k,\n  title = {R&amp;D in Caf&#233;},\n  url = {http://h/?a&amp;b},\n}\n",
       "@article{k,\n  title = {R\\&D in Caf{\\'e}},\n  url = {http://h/?a&b},\n}\n"},
      {"escaped specials", Dialect::BibTeX, "@misc{k, title = {Fish & Chips, 50% #1}}",
       "@misc{k, title = {Fish \\& Chips, 50\\% \\#1}}"},
      {"nested entity", Dialect::BibTeX, "@misc{k, title = {A &amp;amp; B}}",
       "@misc{k, title = {A \\& B}}"},
      {"biblatex characters", Dialect::BibLaTeX,
       "@misc{k, title = {Caf&#233; – P{\\'e}rez}, pages = {1–2}}",
       "@misc{k, title = {Café -- Pérez}, pages = {1--2}}"},
      {"several entries", Dialect::BibTeX, "@misc{a, note = {é}}\n@misc{b, note = {&lt;}}\n",
       "@misc{a, note = {{\\'e}}}\n@misc{b, note = {<}}\n"},
      // Only these three rules run: white space is the writer's business.
      {"other rules do not apply", Dialect::BibTeX, "@misc{k, title = {{A  DNA}}}",
       "@misc{k, title = {{A  DNA}}}"},
      {"unparseable text", Dialect::BibTeX, "@misc{k, title = {é", "@misc{k, title = {é"},
      {"empty", Dialect::BibTeX, "", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(clean_written_entries(c.text, c.dialect), c.expected);
  }
}

// `check --fix` with the title and character rules reaches a text with
// nothing left to fix within a few rounds, and every round still parses: no
// fix undoes another or feeds the next one for ever.
TEST(CharacterAndTitleFixes, SettleAndKeepTheFileParseable) {
  constexpr LintRule kRules[] = {LintRule::BIB04, LintRule::BIB15, LintRule::BIB17, LintRule::BIB23,
                                 LintRule::BIB24, LintRule::BIB26, LintRule::BIB35};
  const LintConfig only = rule_harness::only_rules(kRules);
  constexpr std::string_view kInputs[] = {
      "@misc{k, title = {A \u00a0 B~\u00a0C \\~~~ \\\\~~ a}}",
      "@misc{k, title = {R&amp;amp;D &#233; &#123;x&#125; &#92; & 50% #1 \\\\& \\&#123;}}",
      "@misc{k, title = {{{Deep  Learning}}}, note = {x{y}z DNA{s} \\LaTeX}}",
      "@misc{k, title = {{{Deep}}}}",
      "@misc{k, title = \"{Say &quot;hi&quot;} Newton-Raphson – ’ Lempel-Ziv-Welch\"}",
      "@misc{k, author = {P{\\'e}rez and M\\\"uller and q\u0301 and e\u0301 and \\'{\\o}}}",
      "@misc{k, title = {a{b}c{d}e Mc{Donald}s {x}DNA TiO$_2$ films: A Study}}",
      "@misc{k, url = {http://h/é?a=1&amp;b=&#123;}, doi = {10.1/a–b}, file = {a  b.pdf}}",
  };
  for (const Dialect dialect : {Dialect::BibTeX, Dialect::BibLaTeX}) {
    for (std::string_view input : kInputs) {
      SCOPED_TRACE(input);
      SCOPED_TRACE(dialect == Dialect::BibTeX ? "BibTeX" : "BibLaTeX");
      std::string text(input);
      bool settled = false;
      for (int round = 0; round < 6 && !settled; ++round) {
        auto diagnostics = run_checks(text, dialect, only);
        ASSERT_TRUE(diagnostics.has_value()) << text;
        const std::span<const TextEdit> edits = diagnostics->all_edits();
        settled = edits.empty();
        auto fixed = apply_edits_to_string(text, edits);
        ASSERT_TRUE(fixed.has_value());
        text = std::move(*fixed);
      }
      EXPECT_TRUE(settled) << text;
    }
  }
}

}  // namespace
}  // namespace citeforge::check

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "check/rules/rule_harness.hpp"

namespace citeforge::check {
namespace {

using rule_harness::expect_rule_cases;
using rule_harness::RuleCase;

// BibTeX files may use only the 14 standard types, in any case.
TEST(EntryType, BibtexFile) {
  const RuleCase cases[] = {
      {.name = "standard types in any case",
       .source = "@Article{a, title = {T}}\n@ARTICLE{b,}\n@phdthesis{c,}\n@Unpublished{d,}",
       .findings = {}},
      {.name = "online is not BibTeX",
       .source = "@online{a, url = {https://example.org}}",
       .findings = {{"Unknown BibTeX entry type", "Use standard BibTeX entry type", "online"}}},
  };
  expect_rule_cases(LintRule::BIB02, Dialect::BibTeX, cases);
}

// BibLaTeX files get the current type, in the case the old one was written in,
// and a `type` field saying what the old type said when the entry has none.
TEST(EntryType, BiblatexFile) {
  const RuleCase cases[] = {
      {.name = "PhdThesis",
       .source = "@PhdThesis{a, title = {T}}",
       .findings = {{"Obsolete entry type @phdthesis", "Use @thesis", "PhdThesis"}},
       .fixed = "@thesis{a, title = {T}, type = {phdthesis}}"},
      {.name = "a type field is kept",
       .source = "@mastersthesis{a, title = {T}, type = {Diplomarbeit}}",
       .findings = {{"Obsolete entry type @mastersthesis", "Use @thesis", "mastersthesis"}},
       .fixed = "@thesis{a, title = {T}, type = {Diplomarbeit}}"},
      {.name = "all capitals stay capitals",
       .source = "@TECHREPORT{a,}",
       .findings = {{"Obsolete entry type @techreport", "Use @report", "TECHREPORT"}},
       .fixed = "@REPORT{a,}"},
      {.name = "conference and mastersthesis",
       .source = "@conference{a,}\n@mastersthesis{b,}",
       .findings = {{"Obsolete entry type @conference", "Use @inproceedings", "conference"},
                    {"Obsolete entry type @mastersthesis", "Use @thesis", "mastersthesis"}},
       .fixed = "@inproceedings{a,}\n@thesis{b,}"},
      {.name = "unknown types are BibLaTeX's business",
       .source = "@online{a,}\n@dataset{b,}",
       .findings = {}},
  };
  expect_rule_cases(LintRule::BIB02, Dialect::BibLaTeX, cases);
}

// A title that names the kind of work contradicts a different entry type; the
// first phrase group found decides which type is expected.
TEST(TitleEntryType, ExpectedTypePerDialect) {
  const RuleCase biblatex[] = {
      {.name = "thesis title on an article",
       .source = "@article{k, title = {A Study: PhD Thesis}}",
       .findings = {{"`title` reads like a thesis, but the entry type is `@article`",
                     "Verify the entry type, or correct the title", "A Study: PhD Thesis"}}},
      {.name = "thesis title on a thesis, any case",
       .source = "@Thesis{k, title = {Doctoral Dissertation on X}}",
       .findings = {}},
      {.name = "technical report",
       .source = "@misc{k, title = \"Tech. Report 12\"}",
       .findings = {{"`title` reads like a report, but the entry type is `@misc`",
                     "Verify the entry type, or correct the title", "Tech. Report 12"}}},
      {.name = "no phrase", .source = "@misc{k, title = {Thesis statements}}", .findings = {}},
      {.name = "title made of several pieces",
       .source = "@misc{k, title = {PhD thesis} # x}",
       .findings = {}},
  };
  expect_rule_cases(LintRule::BIB36, Dialect::BibLaTeX, biblatex);

  const RuleCase bibtex[] = {
      {.name = "master's thesis on a phdthesis",
       .source = "@phdthesis{k, title = {A master's thesis}}",
       .findings = {{"`title` reads like a mastersthesis, but the entry type is `@phdthesis`",
                     "Verify the entry type, or correct the title", "A master's thesis"}}},
      {.name = "the first group wins",
       .source = "@PHDTHESIS{k, title = {Ph.D. Thesis and technical report}}",
       .findings = {}},
  };
  expect_rule_cases(LintRule::BIB36, Dialect::BibTeX, bibtex);
}

// The phrase is found wherever it sits in a long title, in any case, and a
// near miss is not taken for it.
TEST(TitleEntryType, PhraseAtEveryOffset) {
  std::vector<std::string> titles;
  for (std::size_t offset = 0; offset < 40; ++offset) {
    titles.push_back(std::string(offset, 'x') + " TECHNICAL rePort of y");
    titles.push_back(std::string(offset, 'x') + " technical repor");
  }
  std::vector<std::string> sources;
  for (const std::string& title : titles) sources.push_back("@misc{k, title = {" + title + "}}");
  std::vector<RuleCase> cases;
  for (std::size_t i = 0; i < titles.size(); ++i) {
    RuleCase c{.name = titles[i].c_str(), .source = sources[i], .findings = {}};
    if (i % 2 == 0) {
      c.findings = {{"`title` reads like a techreport, but the entry type is `@misc`",
                     "Verify the entry type, or correct the title", titles[i]}};
    }
    cases.push_back(std::move(c));
  }
  expect_rule_cases(LintRule::BIB36, Dialect::BibTeX, cases);
}

}  // namespace
}  // namespace citeforge::check

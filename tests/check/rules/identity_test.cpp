#include <gtest/gtest.h>

#include "check/rules/rule_harness.hpp"
#include "check/rules/rules.hpp"

namespace citeforge::check {
namespace {

using rule_harness::expect_rule_cases;
using rule_harness::RuleCase;

// Keys are compared exactly: a repeated key is BIB08, a different spelling of
// it in case is BIB40, and neither rule reports the other's finding.
TEST(CiteKeys, DuplicateAndCase) {
  const RuleCase duplicates[] = {
      {.name = "second and third use",
       .source = "@misc{Smith2020,}\n@misc{smith2020,}\n@misc{Smith2020,}\n@misc{Smith2020,}",
       .findings = {{"Duplicate key `Smith2020`", "Use a unique key for every entry", "Smith2020"},
                    {"Duplicate key `Smith2020`", "Use a unique key for every entry",
                     "Smith2020"}}},
      {.name = "entries without a key", .source = "@misc{, title = {A}}\n@misc{,}", .findings = {}},
  };
  expect_rule_cases(LintRule::BIB08, Dialect::BibTeX, duplicates);

  const RuleCase cases[] = {
      {.name = "case variants against the first spelling",
       .source = "@misc{Smith2020,}\n@misc{smith2020,}\n@misc{Smith2020,}\n@misc{SMITH2020,}",
       .findings = {{"Cite key `smith2020` differs only in case from `Smith2020`",
                     "Use distinct, non-confusable cite keys", "smith2020"},
                    {"Cite key `SMITH2020` differs only in case from `Smith2020`",
                     "Use distinct, non-confusable cite keys", "SMITH2020"}}},
      {.name = "non-ASCII keys",
       .source = "@misc{Ärger,}\n@misc{ärger,}",
       .findings = {{"Cite key `ärger` differs only in case from `Ärger`",
                     "Use distinct, non-confusable cite keys", "ärger"}}},
  };
  expect_rule_cases(LintRule::BIB40, Dialect::BibTeX, cases);
}

// A crossref must name a key of the file; its value is trimmed first.
TEST(CrossrefTarget, NamesAKeyOfTheFile) {
  const RuleCase cases[] = {
      {.name = "trimmed target exists",
       .source = "@inproceedings{child, crossref = { parent }}\n@proceedings{parent,}",
       .findings = {}},
      {.name = "missing target",
       .source = "@inproceedings{child, crossref = {Parent}}\n@proceedings{parent,}",
       .findings = {{"`crossref` points to `Parent`, which isn't an entry in this file",
                     "Fix the key, or add the missing entry", "Parent"}}},
      {.name = "blank target", .source = "@inproceedings{child, crossref = {  }}", .findings = {}},
  };
  expect_rule_cases(LintRule::BIB33, Dialect::BibTeX, cases);
}

// Duplicates are found by DOI (ignoring case) first; entries with a DOI are
// never compared by title, and a reported entry is not reported twice.
TEST(DuplicateEntry, SameDoiOrTitle) {
  const RuleCase cases[] = {
      {.name = "DOI in another case",
       .source = "@article{first, doi = {10.1/ABC}, title = {T}}\n"
                 "@article{second, doi = {10.1/abc}, title = {T}}",
       .findings = {{"Duplicate entry: same DOI as `first`", "Remove or merge the duplicate entry",
                     "second"}}},
      {.name = "title key equal without DOI",
       .source = "@article{a, title = {Deep Learning}}\n@article{b, title = {deep-learning!}}\n"
                 "@article{c, title = {{D}eep {L}earning}}",
       .findings = {{"Duplicate entry: same title as `a`", "Remove or merge the duplicate entry",
                     "b"},
                    {"Duplicate entry: same title as `a`", "Remove or merge the duplicate entry",
                     "c"}}},
      {.name = "an entry with a DOI is not compared by title",
       .source = "@article{a, title = {Deep Learning}}\n"
                 "@article{b, title = {Deep Learning}, doi = {10.1/x}}",
       .findings = {}},
      {.name = "titles without letters or digits",
       .source = "@article{a, title = {--}}\n@article{b, title = {!!}}",
       .findings = {}},
  };
  expect_rule_cases(LintRule::BIB29, Dialect::BibTeX, cases);
}

// Title-like fields of one entry holding the same text are grouped; the group
// is reported on its first field's value.
TEST(DuplicateTitleText, GroupsFieldsWithEqualKeys) {
  const RuleCase cases[] = {
      {.name = "title and booktitle",
       .source = "@inproceedings{k, title = {Deep Learning}, booktitle = {deep learning}}",
       .findings = {{"`title`, `booktitle` hold the same text",
                     "Keep the title text in only one of these fields", "{Deep Learning}"}}},
      {.name = "three fields, one group, names as written",
       .source = "@inbook{k, Series = \"A-B\", chapter = {x}, TITLE = {ab}, booktitle = {A B}}",
       .findings = {{"`Series`, `TITLE`, `booktitle` hold the same text",
                     "Keep the title text in only one of these fields", "\"A-B\""}}},
      {.name = "different texts and empty keys",
       .source = "@inbook{k, title = {A}, booktitle = {B}, series = {?}, chapter = {!}}",
       .findings = {}},
      {.name = "other fields are not compared",
       .source = "@misc{k, title = {A}, note = {A}}",
       .findings = {}},
  };
  expect_rule_cases(LintRule::BIB22, Dialect::BibTeX, cases);
}

// The title key keeps letters and digits of any script, lower-cased and
// reduced to their ASCII base letters.
TEST(TitleKey, ReducesToAsciiLettersAndDigits) {
  struct Case {
    const char* text;
    const char* key;
  };
  const Case cases[] = {
      {"Über die Natur!", "uberdienatur"},
      {"uber die natur", "uberdienatur"},
      {"{T}he \\LaTeX{} Companion, 2nd ed.", "thelatexcompanion2nded"},
      {"Ångström  İstanbul", "angstromistanbul"},
      {"日本語", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(title_key(c.text), c.key);
  }
}

}  // namespace
}  // namespace citeforge::check

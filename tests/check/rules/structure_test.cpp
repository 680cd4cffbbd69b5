/*
 * Tests three rules on entry structure through the single-rule harness: BIB07 reports repeated
 * field names, BIB38 removes blank literal fields with a fix, and BIB16 reports missing required
 * fields per entry type and dialect. Findings here give the expected span as its text rather than
 * a marked source, so each name or key under test appears only once where a finding points. Cases
 * without a fixed text also require that no finding carries an edit.
 */
#include <gtest/gtest.h>

#include "check/rules/rule_harness.hpp"

namespace citeforge::check {
namespace {

using rule_harness::expect_rule_cases;
using rule_harness::RuleCase;

// Every repetition of a field name (ignoring case) is reported, not the first.
TEST(DuplicateField, ReportsEachRepetition) {
  // Each finding is given positionally as message, help and span. A repetition is reported with
  // its name as written, while the first occurrence draws no finding. `title` and `booktitle` are
  // different names, so nothing is reported for them.
  const RuleCase cases[] = {
      {.name = "repeated in another case",
       .source = "@misc{k, title = {A}, Title = {B}, TITLE = {C}}",
       .findings = {{"Duplicate key `Title`", "Deduplicate field keys", "Title"},
                    {"Duplicate key `TITLE`", "Deduplicate field keys", "TITLE"}}},
      {.name = "distinct names",
       .source = "@misc{k, title = {A}, booktitle = {A}}",
       .findings = {}},
  };
  expect_rule_cases(LintRule::BIB07, Dialect::BibTeX, cases);
}

// Entries with many fields take the set-based path; the result is the same.
TEST(DuplicateField, ManyFields) {
  // This builds fields `f0` to `f39`, then `F39`, which matches `f39` only when case is ignored;
  // the entry has 41 fields, and the span is the final name.
  std::string source = "@misc{k";
  for (int i = 0; i < 40; ++i) source += ", f" + std::to_string(i) + " = {x}";
  source += ", F39 = {y}}";
  const RuleCase cases[] = {
      {.name = "forty fields",
       .source = source,
       .findings = {{"Duplicate key `F39`", "Deduplicate field keys", "F39"}}},
  };
  expect_rule_cases(LintRule::BIB07, Dialect::BibTeX, cases);
}

// Blank literal values are removed together with one separating comma, so the
// entry keeps its shape; abbreviations and concatenations are never empty.
TEST(EmptyField, RemovesBlankValues) {
  // Values holding only spaces or tabs count as blank, and the finding's span is the field name. A
  // field followed by another loses the comma after it, and a last field loses the comma before
  // it. A lone field keeps the comma after the key, but removing every field of a larger entry
  // drops that comma too, as in `@misc{k}`. An abbreviation or a `#` concatenation is never
  // treated as blank.
  const RuleCase cases[] = {
      {.name = "first of several fields",
       .source = "@misc{k, note = { }, year = 2020}",
       .findings = {{"`note` is empty", "Remove the empty field", "note"}},
       .fixed = "@misc{k, year = 2020}"},
      {.name = "last field",
       .source = "@misc{k,\n  year = 2020,\n  Note = \"\"\n}",
       .findings = {{"`Note` is empty", "Remove the empty field", "Note"}},
       .fixed = "@misc{k,\n  year = 2020\n}"},
      {.name = "only field keeps the comma after the key",
       .source = "@misc{k, note = { }}",
       .findings = {{"`note` is empty", "Remove the empty field", "note"}},
       .fixed = "@misc{k,}"},
      {.name = "two neighbours",
       .source = "@misc{k, a = {1}, b = {}, c = {\t}, d = {4}}",
       .findings = {{"`b` is empty", "Remove the empty field", "b"},
                    {"`c` is empty", "Remove the empty field", "c"}},
       .fixed = "@misc{k, a = {1}, d = {4}}"},
      {.name = "all fields",
       .source = "@misc{k, a = {}, b = {}}",
       .findings = {{"`a` is empty", "Remove the empty field", "a"},
                    {"`b` is empty", "Remove the empty field", "b"}},
       .fixed = "@misc{k}"},
      {.name = "abbreviation and concatenation",
       .source = "@misc{k, a = foo, b = {} # {}}",
       .findings = {}},
  };
  expect_rule_cases(LintRule::BIB38, Dialect::BibTeX, cases);
}

// Required fields per type and dialect, reported on the key in table order.
TEST(RequiredFields, PerTypeAndDialect) {
  // Findings point at the entry key and spell the type as written, such as `@ARTICLE`. The
  // `author`/`editor` alternative gives one finding naming both fields. An empty article yields
  // one finding per missing field, in the table's order.
  const RuleCase bibtex[] = {
      {.name = "book with editor only",
       .source = "@book{k, editor = {E}, title = {T}, publisher = {P}, year = 2000}",
       .findings = {}},
      {.name = "book without author and editor",
       .source = "@Book{k, title = {T}, Publisher = {P}, year = 2000}",
       .findings = {{"Missing one of the required fields `author`, `editor` for type @Book",
                     "Add at least one of `author`, `editor`", "k"}}},
      {.name = "empty article, requirements in order",
       .source = "@ARTICLE{key1,}",
       .findings = {{"Missing required field `author` for type @ARTICLE",
                     "Add required field `author`", "key1"},
                    {"Missing required field `title` for type @ARTICLE",
                     "Add required field `title`", "key1"},
                    {"Missing required field `journal` for type @ARTICLE",
                     "Add required field `journal`", "key1"},
                    {"Missing required field `year` for type @ARTICLE", "Add required field `year`",
                     "key1"}}},
      {.name = "journaltitle does not count in BibTeX",
       .source = "@article{k, author = {A}, title = {T}, journaltitle = {J}, year = 2000}",
       .findings = {{"Missing required field `journal` for type @article",
                     "Add required field `journal`", "k"}}},
      {.name = "types without requirements", .source = "@misc{k,}\n@online{o,}", .findings = {}},
  };
  // `journaltitle` does not stand in for `journal` in this dialect.
  expect_rule_cases(LintRule::BIB16, Dialect::BibTeX, bibtex);

  // In BibLaTeX, `journaltitle` and `date` satisfy an article, `@thesis` needs `type`, `@online`
  // needs `url`, and `@phdthesis` has no requirements.
  const RuleCase biblatex[] = {
      {.name = "article with journaltitle and date",
       .source = "@article{k, author = {A}, title = {T}, journaltitle = {J}, date = {2000}}",
       .findings = {}},
      {.name = "thesis needs a type",
       .source = "@thesis{k, author = {A}, title = {T}, institution = {I}, year = 2000}",
       .findings = {{"Missing required field `type` for type @thesis", "Add required field `type`",
                     "k"}}},
      {.name = "online needs a url",
       .source = "@online{k, title = {T}}",
       .findings = {{"Missing required field `url` for type @online", "Add required field `url`",
                     "k"}}},
      {.name = "phdthesis has no BibLaTeX requirements",
       .source = "@phdthesis{k,}",
       .findings = {}},
  };
  expect_rule_cases(LintRule::BIB16, Dialect::BibLaTeX, biblatex);
}

}  // namespace
}  // namespace citeforge::check

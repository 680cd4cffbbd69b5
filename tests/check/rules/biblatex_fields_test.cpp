/*
 * Checks rule BIB01, which treats field names differently in BibLaTeX and BibTeX files, through
 * the rule harness. Each case gives a source and its expected findings as message, help and the
 * text the finding marks. Where a fix applies, the case also gives the text after fixing. The
 * BibLaTeX cases cover renames and the folding of `year` and `month` into `date`. The BibTeX cases
 * only report BibLaTeX-only names.
 */
#include <gtest/gtest.h>

#include "check/rules/rule_harness.hpp"

namespace citeforge::check {
namespace {

using rule_harness::expect_rule_cases;
using rule_harness::RuleCase;

// In BibLaTeX files, obsolete field names are renamed unless the new name is
// already there; year and month move into date when that can be done safely.
TEST(BiblatexFields, BiblatexFile) {
  // Matching is not symmetric. A capitalised `Address` is not reported, yet `Location` still
  // counts as the replacement being present. The combined year-and-month finding marks `Year` as
  // written. When a year and month are folded, the month is turned into two digits, from `May` or
  // from the bare macro `sep`, and the result is braced: `{2020-05}`, `{2020-09}`. A month of
  // `13`, a year like `20XX`, or a date that names another month still gets a finding, but the
  // case gives no fixed text. When two `year` fields appear, the later one is used.
  const RuleCase cases[] = {
      {.name = "address renamed to location",
       .source = "@book{k, address = {Berlin}}",
       .findings = {{"Obsolete field `address`", "Use `location` instead", "address"}},
       .fixed = "@book{k, location = {Berlin}}"},
      {.name = "every obsolete name",
       .source = "@misc{k, school = {S}, journal = {J}, key = {K}, pdf = {p}, annote = {a}}",
       .findings = {{"Obsolete field `school`", "Use `institution` instead", "school"},
                    {"Obsolete field `journal`", "Use `journaltitle` instead", "journal"},
                    {"Obsolete field `key`", "Use `label` instead", "key"},
                    {"Obsolete field `pdf`", "Use `file` instead", "pdf"},
                    {"Obsolete field `annote`", "Use `annotation` instead", "annote"}},
       .fixed = "@misc{k, institution = {S}, journaltitle = {J}, label = {K}, file = {p}, "
                "annotation = {a}}"},
      {.name = "replacement already present",
       .source = "@book{k, address = {Berlin}, Location = {Berlin}}",
       .findings = {}},
      {.name = "capitalised obsolete name is not matched",
       .source = "@book{k, Address = {Berlin}}",
       .findings = {}},
      {.name = "year and month become date",
       .source = "@article{k, year = {2020}, month = {May}, title = {T}}",
       .findings = {{"Obsolete fields `year` and `month`", "Use `date` instead", "year"}},
       .fixed = "@article{k, date = {2020-05}, title = {T}}"},
      {.name = "bare year and month macro become a braced date",
       .source = "@article{k, month = sep, Year = 2020}",
       .findings = {{"Obsolete fields `year` and `month`", "Use `date` instead", "Year"}},
       .fixed = "@article{k, date = {2020-09}}"},
      {.name = "month that does not parse leaves year and month alone",
       .source = "@article{k, year = {2020}, month = {13}}",
       .findings = {{"Obsolete fields `year` and `month`", "Use `date` instead", "year"}}},
      {.name = "four-digit year renamed to date",
       .source = "@article{k, year = {2020}}",
       .findings = {{"Obsolete field `year`", "Use `date` instead", "year"}},
       .fixed = "@article{k, date = {2020}}"},
      {.name = "year that is not four digits has no fix",
       .source = "@article{k, year = {20XX}}",
       .findings = {{"Obsolete field `year`", "Use `date` instead", "year"}}},
      {.name = "month inserted into a year-only date",
       .source = "@article{k, date = {2019}, month = {jun}}",
       .findings = {{"Obsolete field `month`", "Insert month in the `date` field", "month"}},
       .fixed = "@article{k, date = {2019-06}}"},
      {.name = "month already in the date",
       .source = "@article{k, month = {jun}, date = {2019-06}}",
       .findings = {{"Obsolete field `month`", "Remove it (it is in the date field already)",
                     "month"}},
       .fixed = "@article{k, date = {2019-06}}"},
      {.name = "date names another month",
       .source = "@article{k, month = {jun}, date = {2019-07}}",
       .findings = {{"Obsolete field `month`",
                     "The `date` field lists a different month. Investigate.", "month"}}},
      {.name = "month without year or date",
       .source = "@article{k, month = {jun}}",
       .findings = {{"Obsolete field `month`",
                     "Find the year of the publication and use `date` instead", "month"}}},
      {.name = "month with a date that is not plain text",
       .source = "@article{k, month = {jun}, date = d2019}",
       .findings = {}},
      {.name = "the later of two year fields counts",
       .source = "@article{k, year = {1999}, year = {20XX}}",
       .findings = {{"Obsolete field `year`", "Use `date` instead", "year"}}},
  };
  // BIB01 alone, under the BibLaTeX dialect, where the renames above apply.
  expect_rule_cases(LintRule::BIB01, Dialect::BibLaTeX, cases);
}

// In BibTeX files only the names that BibLaTeX alone knows are reported,
// compared exactly; nothing is fixed.
TEST(BiblatexFields, BibtexFile) {
  // Field names such as `year`, `month` and `institution` are standard BibTeX and give nothing.
  // `Date` differs from `date` only by case and is not reported, because names are compared
  // exactly here.
  const RuleCase cases[] = {
      {.name = "journaltitle",
       .source = "@article{k, journaltitle = {J}}",
       .findings = {{"BibLaTeX-only key `journaltitle` used in BibTeX file",
                     "Use native BibTeX key", "journaltitle"}}},
      {.name = "first and last names of the list",
       .source = "@misc{k, abstract = {a}, volumes = {2}}",
       .findings = {{"BibLaTeX-only key `abstract` used in BibTeX file", "Use native BibTeX key",
                     "abstract"},
                    {"BibLaTeX-only key `volumes` used in BibTeX file", "Use native BibTeX key",
                     "volumes"}}},
      {.name = "standard BibTeX fields",
       .source = "@misc{k, note = {n}, institution = {i}, year = {2020}, month = jan}",
       .findings = {}},
      {.name = "compared exactly", .source = "@misc{k, Date = {2020}}", .findings = {}},
  };
  // The same rule under the BibTeX dialect; no case here gives fixed text.
  expect_rule_cases(LintRule::BIB01, Dialect::BibTeX, cases);
}

}  // namespace
}  // namespace citeforge::check

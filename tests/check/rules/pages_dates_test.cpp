/*
 * Drives the page, month and date lint rules through the harness, which runs BibTeX or BibLaTeX
 * source through a rule and checks each finding's message, suggestion and covered text, and the
 * text after fixes. Helper functions the rules rely on are also called directly with literal
 * inputs. The date test reads the clock once and builds its expected year bounds from that, so its
 * sources and messages move with the current year.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <utility>

#include "check/rules/rule_harness.hpp"
#include "check/rules/rules.hpp"

namespace citeforge::check {
namespace {

using rule_harness::expect_rule_cases;
using rule_harness::RuleCase;

// The separator of a digits-separator-digits range is replaced by the
// configured one; anything else is not a range.
TEST(PageRangeSeparator, UsesTheConfiguredSeparator) {
  // The list case shows that a value with several ranges is not one range, so it is left alone
  // rather than partly rewritten; bare numbers and prefixed page ids are left alone too.
  const RuleCase cases[] = {
      {.name = "single hyphen",
       .source = "@misc{a, pages = {12-15}}",
       .findings = {{"Incorrect page range separator", "Replace with `--`", "-"}},
       .fixed = "@misc{a, pages = {12--15}}"},
      {.name = "spaced en dash",
       .source = "@misc{a, pages = \"12 \xE2\x80\x93 15\"}",
       .findings = {{"Incorrect page range separator", "Replace with `--`", " \xE2\x80\x93 "}},
       .fixed = "@misc{a, pages = \"12--15\"}"},
      {.name = "already right, or not a range",
       .source = "@misc{a, pages = {12--15}}\n@misc{b, pages = {e1234}}\n@misc{c, pages = 7}\n"
                 "@misc{d, pages = {12-15, 17-19}}",
       .findings = {}},
  };
  expect_rule_cases(LintRule::BIB14, Dialect::BibTeX, cases);

  // With a single hyphen configured, the same rule now reports "--" as the wrong separator and
  // accepts "12-15".
  LintConfig hyphen;
  hyphen.page_range_separator = "-";
  const RuleCase configured[] = {
      {.name = "configured single hyphen",
       .source = "@misc{a, pages = {12-15}}\n@misc{b, pages = {3--4}}",
       .findings = {{"Incorrect page range separator", "Replace with `-`", "--"}},
       .fixed = "@misc{a, pages = {12-15}}\n@misc{b, pages = {3-4}}"},
  };
  expect_rule_cases(LintRule::BIB14, Dialect::BibTeX, configured, {.config = hyphen});
}

// Digits, one run without digits, digits: the whole text, or no range.
TEST(FindPageSeparator, ReturnsTheSeparatorRange) {
  struct Case {
    std::string_view pages;
    // Offsets are half-open byte positions: in "12 – 15" the en dash takes three UTF-8 bytes, so
    // the separator with its spaces runs from 2 up to 7.
    std::optional<std::pair<std::size_t, std::size_t>> separator;
  };
  const Case cases[] = {
      {"100--120", std::pair{3, 5}},
      {"1-2", std::pair{1, 2}},
      {"12 \xE2\x80\x93 15", std::pair{2, 7}},
      {"12\n--\n34", std::pair{2, 6}},
      {"100", std::nullopt},
      {"-100-120", std::nullopt},
      {"100-120-", std::nullopt},
      {"12a3b45", std::nullopt},
      {"12-15, 17-19", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pages);
    const std::optional<TextRange> range = find_page_separator(c.pages);
    // ASSERT ends the test on a presence mismatch, so the lines below never dereference an empty
    // optional.
    ASSERT_EQ(range.has_value(), c.separator.has_value());
    if (!range) continue;
    EXPECT_EQ(range->start, c.separator->first);
    EXPECT_EQ(range->end, c.separator->second);
  }
}

// Backwards ranges are reported; a one-page range becomes its first number as
// written.
TEST(PageRangeOrder, BackwardsAndOnePageRanges) {
  // For "0012--12" both numbers are equal as values, yet the fix keeps the first number's text
  // with its zeros, while the suggestion shows `12`. The 20-digit start cannot fit in 64 bits, so
  // that range is skipped instead of compared.
  const RuleCase cases[] = {
      {.name = "backwards",
       .source = "@misc{a, pages = {15--12}}",
       .findings = {{"`pages` range `15--12` runs backwards (start > end)",
                     "Swap the start and end pages, or fix the typo", "15--12"}}},
      {.name = "one page, leading zeros kept",
       .source = "@misc{a, pages = {0012--12}}",
       .findings = {{"`pages` range `0012--12` starts and ends on the same page",
                     "Replace with a single page number `12`", "0012--12"}},
       .fixed = "@misc{a, pages = {0012}}"},
      {.name = "in order, single, or too large for 64 bits",
       .source = "@misc{a, pages = {12--15}}\n@misc{b, pages = {e1234}}\n"
                 "@misc{c, pages = {99999999999999999999-1}}",
       .findings = {}},
  };
  expect_rule_cases(LintRule::BIB31, Dialect::BibTeX, cases);
}

// Only in BibLaTeX files: pages holding an article number move to eid.
TEST(PagesEid, ArticleNumbersBelongInEid) {
  // Six bare digits count as an article number, but four digits or a range count as pages. When an
  // `eid` with different text exists, nothing is rewritten, and the finding covers the field name
  // as written ("Pages").
  const RuleCase cases[] = {
      {.name = "article number without eid",
       .source = "@article{a, pages = {123456}}",
       .findings = {{"`pages` value `123456` looks like an article number, not a page range",
                     "Use `eid` instead", "pages"}},
       .fixed = "@article{a, eid = {123456}}"},
      {.name = "equal to eid",
       .source = "@article{a, eid = {123456}, pages = {123456}}",
       .findings = {{"`pages` duplicates `eid` (`123456`)", "Remove the redundant `pages` field",
                     "pages"}},
       .fixed = "@article{a, eid = {123456}}"},
      {.name = "different eid",
       .source = "@article{a, Pages = {123456}, eid = {e123456}}",
       .findings = {{"`pages` value `123456` looks like an article number, but differs from the "
                     "existing `eid`",
                     "Investigate and resolve manually", "Pages"}}},
      {.name = "four digits and ranges are pages",
       .source = "@article{a, pages = {1234}}\n@article{b, pages = {12345--12350}}",
       .findings = {}},
  };
  expect_rule_cases(LintRule::BIB25, Dialect::BibLaTeX, cases);

  // The same article-number value gives no finding in a BibTeX file.
  const RuleCase bibtex[] = {
      {.name = "BibTeX file", .source = "@article{a, pages = {123456}}", .findings = {}},
  };
  expect_rule_cases(LintRule::BIB25, Dialect::BibTeX, bibtex);
}

TEST(ArticleNumberTest, ClassifiesPagesAgainstEid) {
  EXPECT_EQ(article_number_test("1234", std::nullopt), ArticleNumber::NotArticleNumber);
  EXPECT_EQ(article_number_test("12a45", std::nullopt), ArticleNumber::NotArticleNumber);
  EXPECT_EQ(article_number_test("12345", std::nullopt), ArticleNumber::WithoutEid);
  EXPECT_EQ(article_number_test("12345", "12345"), ArticleNumber::EqualsEid);
  // "12345" and "012345" are equal as numbers yet reported as differing, so pages and eid are
  // compared as text.
  EXPECT_EQ(article_number_test("12345", "012345"), ArticleNumber::DiffersFromEid);
}

// Months are bare three-letter macros; braced or quoted text is reported on
// the whole value and fixed when it names a month.
TEST(MonthFormat, BareMacrosOnly) {
  // Values that name no month (13, or a bare 5) are reported without a fix, and a concatenation
  // with `#` is not reported at all.
  const RuleCase cases[] = {
      {.name = "full name",
       .source = "@misc{a, month = {June}}",
       .findings = {{"Incorrect month format", "Replace with jun (without quotes or braces)",
                     "{June}"}},
       .fixed = "@misc{a, month = jun}"},
      {.name = "quoted macro name",
       .source = "@misc{a, month = \"SEP\"}",
       .findings = {{"Incorrect month format", "Replace with sep (without quotes or braces)",
                     "\"SEP\""}},
       .fixed = "@misc{a, month = sep}"},
      {.name = "number",
       .source = "@misc{a, month = {13}}\n@misc{b, month = 5}",
       .findings = {{"Incorrect month format",
                     "Replace with one of [jan, feb, mar, ...] (without quotes or braces)", "{13}"},
                    {"Incorrect month format",
                     "Replace with one of [jan, feb, mar, ...] (without quotes or braces)", "5"}}},
      {.name = "bare macro and concatenation",
       .source = "@misc{a, month = jun}\n@misc{b, month = jun # {~1}}",
       .findings = {}},
  };
  expect_rule_cases(LintRule::BIB13, Dialect::BibTeX, cases);
}

// Years outside 1450 to next year, impossible months and days, and year and
// date naming different years.
TEST(ImplausibleDate, YearsMonthsAndDays) {
  // Reading the year once keeps the source and the expected message consistent even if the clock
  // turns over a year during the test.
  const std::int64_t now = current_year();
  const std::string next_year = std::to_string(now + 1);
  const std::string year_after = std::to_string(now + 2);
  // Both bounds are inclusive: 1450 and next year pass, while 1449 and the year after next fail.
  const std::string plausible = "@misc{a, year = {1450}}\n@misc{b, year = {" + next_year + "}}";
  const std::string too_late = "@misc{a, year = {" + year_after + "}}";
  const std::string too_late_message = "`year` has an implausible value (" + year_after + ")";
  // The too-early finding covers " 1449 " with its inner spaces. 2147483648 is one past the 32-bit
  // signed maximum, and "c. 1200" is not a number, so neither is reported. 2020 and 2000 are leap
  // years; 1900 is not, being a century year not divisible by 400. In a range each side is checked
  // alone, and an open end ("1200/" or "/..") checks only the given side. A range starting in 2020
  // does not disagree with year 2020.
  const RuleCase cases[] = {
      {.name = "too early",
       .source = "@misc{a, year = { 1449 }}",
       .findings = {{"`year` has an implausible value (1449)", "Correct the year", " 1449 "}}},
      {.name = "plausible bounds", .source = plausible, .findings = {}},
      {.name = "too late",
       .source = too_late,
       .findings = {{too_late_message, "Correct the year", year_after}}},
      {.name = "year that is not a 32-bit number",
       .source = "@misc{a, year = {2147483648}}\n@misc{b, year = {c. 1200}}",
       .findings = {}},
      {.name = "leap days",
       .source = "@misc{a, date = {2021-02-29}}\n@misc{b, date = {2020-02-29}}\n"
                 "@misc{c, date = {1900-02-29}}\n@misc{d, date = {2000-02-29}}",
       .findings = {{"`2021-02-29` has an invalid day (29)", "Correct the date", "2021-02-29"},
                    {"`1900-02-29` has an invalid day (29)", "Correct the date", "1900-02-29"}}},
      {.name = "month and day out of range",
       .source = "@misc{a, date = {2020-13}}\n@misc{b, date = {2020-04-31}}\n"
                 "@misc{c, date = {2020-01-00}}",
       .findings = {{"`2020-13` has an invalid month (13)", "Correct the date", "2020-13"},
                    {"`2020-04-31` has an invalid day (31)", "Correct the date", "2020-04-31"},
                    {"`2020-01-00` has an invalid day (00)", "Correct the date", "2020-01-00"}}},
      {.name = "ranges checked part by part",
       .source = "@misc{a, date = {2019/2021-00}}\n@misc{b, date = {1200/}}\n"
                 "@misc{c, date = {2019-05-01T10:00/..}}",
       .findings = {{"`2021-00` has an invalid month (00)", "Correct the date", "2021-00"},
                    {"`1200` has an implausible year (1200)", "Correct the date", "1200"}}},
      {.name = "year and date disagree",
       .source = "@misc{a, year = {2020}, date = {2021-05-01}}\n"
                 "@misc{b, year = 2020, date = {2020/2021}}",
       .findings = {{"`year` (2020) and `date` (2021) disagree",
                     "Make `year` and `date` consistent", "2021-05-01"}}},
  };
  expect_rule_cases(LintRule::BIB32, Dialect::BibTeX, cases);
}

// The current year is counted in mean Gregorian years from 1970-01-01.
TEST(CurrentYear, CountsMeanGregorianYears) {
  // The argument counts days from 1970-01-01. At 365.2425 days per year, 54 years take 19723.095
  // days, so day 19723 still maps to 2023. 56 years take 20453.58 days, so day 20453 is still 2025
  // and day 20454 is 2026.
  EXPECT_EQ(year_of_day(0), 1970);
  EXPECT_EQ(year_of_day(19722), 2023);  // 2023-12-31
  EXPECT_EQ(year_of_day(19723), 2023);  // 2024-01-01: the mean year lags by a day here
  EXPECT_EQ(year_of_day(20453), 2025);  // 2025-12-31
  EXPECT_EQ(year_of_day(20454), 2026);  // 2026-01-01
  // The real clock is unknown, so only a lower bound can be checked.
  EXPECT_GE(current_year(), 2024);
}

}  // namespace
}  // namespace citeforge::check

/*
 * Checks rule BIB17 under both dialects through the shared rule harness. Each case gives a name,
 * an input entry, the expected findings (message, help text, the flagged text, and a trailing
 * false where the case gives no fixed text) and, where fixes exist, the entry after they are
 * applied. Under BibTeX every grapheme cluster outside ASCII is reported, with its TeX spelling
 * offered where one is known. Under BibLaTeX the same rule instead reports combining sequences,
 * look-alike characters and TeX escapes. Both tables go to expect_rule_cases with the
 * fix_replaces_span option set.
 */
#include <gtest/gtest.h>

#include "check/rules/rule_harness.hpp"

namespace citeforge::check {
namespace {

using rule_harness::RuleCase;

// BibTeX: every character outside ASCII, one grapheme cluster at a time,
// with its TeX spelling as the fix where it has one.
TEST(UnicodeIssues, BibTeX) {
  // The composed `é` and the decomposed e with a combining accent are each one flagged cluster
  // with the same fix, so both cases end in the same text. Findings with no TeX spelling, and
  // findings inside a url, carry false and give no fixed text. A bare abbreviation name such as
  // café is syntax rather than a value, so it gives no finding, and neither do an escape already
  // written in TeX or a CR LF line end.
  const RuleCase cases[] = {
      {"accented letter",
       "@misc{k, title = {Café}}",
       {{"Non-ASCII character `é` in BibTeX file",
         "Replace with `{\\'e}` or declare the file BibLaTeX", "é"}},
       "@misc{k, title = {Caf{\\'e}}}"},
      {"decomposed letter is one cluster",
       "@misc{k, title = {Cafe\u0301}}",
       {{"Non-ASCII character `e\u0301` in BibTeX file",
         "Replace with `{\\'e}` or declare the file BibLaTeX", "e\u0301"}},
       "@misc{k, title = {Caf{\\'e}}}"},
      {"no TeX spelling",
       "@misc{k, title = {α and 中}}",
       {{"Non-ASCII character `α` in BibTeX file",
         "Replace with TeX escape sequence or declare the file BibLaTeX", "α", false},
        {"Non-ASCII character `中` in BibTeX file",
         "Replace with TeX escape sequence or declare the file BibLaTeX", "中", false}}},
      {"look-alike and named character",
       "@misc{k, pages = {1–2}, author = {Strauß}}",
       {{"Non-ASCII character `–` in BibTeX file", "Replace with `--` or declare the file BibLaTeX",
         "–"},
        {"Non-ASCII character `ß` in BibTeX file",
         "Replace with `{\\ss}` or declare the file BibLaTeX", "ß"}},
       "@misc{k, pages = {1--2}, author = {Strau{\\ss}}}"},
      {"umlaut in a quoted value",
       "@misc{k, author = \"Müller\"}",
       {{"Non-ASCII character `ü` in BibTeX file",
         "Replace with `{\\\"u}` or declare the file BibLaTeX", "ü"}},
       "@misc{k, author = \"M{\\\"u}ller\"}"},
      // A url is read verbatim: a TeX spelling would change the address.
      {"url",
       "@misc{k, url = {http://h/é}}",
       {{"Non-ASCII character `é` in BibTeX file",
         "Replace with `{\\'e}` or declare the file BibLaTeX", "é", false}}},
      // Regressions.
      {"ascii only", "@misc{k, title = {Caf{\\'e} \r\n x}}", {}},
      {"abbreviation names are syntax", "@misc{k, journal = café}", {}},
  };
  // Runs the table against BIB17 with the BibTeX dialect. The BibLaTeX table below uses the same
  // rule and gives different findings, so the dialect argument selects the behaviour.
  rule_harness::expect_rule_cases(LintRule::BIB17, Dialect::BibTeX, cases,
                                  {.fix_replaces_span = true});
}

// BibLaTeX: decomposed characters, then look-alikes, then TeX escapes, each
// pass in text order.
TEST(UnicodeIssues, BibLaTeX) {
  // The passes-in-order case fixes the reporting order. The combining sequence at the end of the
  // value comes first, then the dash, then the escape that opens the value. Braces around a whole
  // value are delimiters and stay out of the flagged span, while braces inside the value belong to
  // the escape. A named command takes its trailing blank with it, so `Stra\ss e` becomes `Straße`.
  const RuleCase cases[] = {
      {"combining character",
       "@misc{k, title = {Cafe\u0301}}",
       {{"Found Unicode combining character `e\u0301`", "Replace with its composed equivalent `é`",
         "e\u0301"}},
       "@misc{k, title = {Café}}"},
      {"look-alikes",
       "@misc{k, pages = {12–15}, title = {It’s\u00a0so}}",
       {{"Found `–`, visually ambiguous with plain ASCII in most fonts", "Replace with `--`", "–"},
        {"Found `’`, visually ambiguous with plain ASCII in most fonts", "Replace with `'`", "’"},
        {"Found `\u00a0`, visually ambiguous with plain ASCII in most fonts", "Replace with `~`",
         "\u00a0"}},
       "@misc{k, pages = {12--15}, title = {It's~so}}"},
      {"braced escape",
       "@misc{k, author = {P{\\'e}rez, Ana}}",
       {{"Found TeX escape sequence `{\\'e}` in BibLaTeX",
         "Replace with `é` or declare the file BibTeX", "{\\'e}"}},
       "@misc{k, author = {Pérez, Ana}}"},
      {"value delimiters are not taken",
       "@misc{k, title = {\\'E}}",
       {{"Found TeX escape sequence `\\'E` in BibLaTeX",
         "Replace with `É` or declare the file BibTeX", "\\'E"}},
       "@misc{k, title = {É}}"},
      {"braces inside the value are taken",
       "@misc{k, title = {{\\'E}cole}}",
       {{"Found TeX escape sequence `{\\'E}` in BibLaTeX",
         "Replace with `É` or declare the file BibTeX", "{\\'E}"}},
       "@misc{k, title = {École}}"},
      {"named character with its blank",
       "@misc{k, author = {Stra\\ss e}}",
       {{"Found TeX escape sequence `\\ss ` in BibLaTeX",
         "Replace with `ß` or declare the file BibTeX", "\\ss "}},
       "@misc{k, author = {Straße}}"},
      {"passes in order",
       "@misc{k, title = {\\'a – a\u0301}}",
       {{"Found Unicode combining character `a\u0301`", "Replace with its composed equivalent `á`",
         "a\u0301"},
        {"Found `–`, visually ambiguous with plain ASCII in most fonts", "Replace with `--`", "–"},
        {"Found TeX escape sequence `\\'a` in BibLaTeX",
         "Replace with `á` or declare the file BibTeX", "\\'a"}},
       "@misc{k, title = {á -- á}}"},
      {"verbatim field",
       "@misc{k, doi = {10.1000/a–b}}",
       {{"Found `–`, visually ambiguous with plain ASCII in most fonts", "Replace with `--`", "–",
         false}}},
      // Regressions: nothing to report.
      {"math", "@misc{k, title = {$\\alpha$ and \\textbf{x}}}", {}},
      {"composed text", "@misc{k, title = {Café, Ελλάδα, 中文}}", {}},
      {"crlf", "@misc{k, title = {a\r\nb}}", {}},
      // Pairs without a composed form are how Unicode writes them; asking
      // for the NFC form would change nothing.
      {"no composed form", "@misc{k, title = {q\u0301 ❤\ufe0f}}", {}},
      {"three code points", "@misc{k, title = {e\u0301\u0323}}", {}},
      {"accent without argument", "@misc{k, title = {\\'}}", {}},
      // An accent over a command other than \i and \j does not convert to a
      // character.
      {"accent over a command", "@misc{k, title = {\\'{\\o}}}", {}},
  };
  // Same rule under the BibLaTeX dialect. The doi case shows that a verbatim field is still
  // reported, but it carries false and has no fixed text.
  rule_harness::expect_rule_cases(LintRule::BIB17, Dialect::BibLaTeX, cases,
                                  {.fix_replaces_span = true});
}

}  // namespace
}  // namespace citeforge::check

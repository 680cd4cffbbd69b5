/*
 * Checks rule BIB26, which reports XML/HTML character references left in field values, and the
 * finder find_html_entities behind it. Two tables go through the rule harness in the BibTeX
 * dialect: one for references that decode cleanly, one for those whose character cannot stand
 * where the reference is. A third test compares the finder with an RE2 pattern over a set of
 * edge-case strings.
 */
#include "check/rules/html_entities.hpp"

#include <gtest/gtest.h>
#include <re2/re2.h>

#include "check/rules/rule_harness.hpp"
#include "text/regex.hpp"

namespace citeforge::check {
namespace {

using rule_harness::RuleCase;

// References decode to their character; TeX's special characters come out
// escaped in TeX fields and bare in verbatim fields.
TEST(HtmlEntities, Decoding) {
  // The replacement depends on the field and on what comes before the reference. & becomes \& in a
  // title and & in a url, and it stays a plain & after an existing backslash; # and % get a
  // backslash in a title. Each braced or quoted piece of a # concatenation is checked, but a value
  // given as an abbreviation is not. A bare &, an unknown name such as &nbsp; or &# with no digits
  // is no reference.
  const RuleCase cases[] = {
      {"amp in title",
       "@misc{k, title = {R&amp;D}}",
       {{"`&amp;` is an undecoded XML/HTML entity", "Replace with `\\&`", "&amp;"}},
       "@misc{k, title = {R\\&D}}"},
      {"amp in url",
       "@misc{k, url = {http://h/?a=1&amp;b=2}}",
       {{"`&amp;` is an undecoded XML/HTML entity", "Replace with `&`", "&amp;"}},
       "@misc{k, url = {http://h/?a=1&b=2}}"},
      {"after a backslash",
       "@misc{k, title = {R\\&amp;D}}",
       {{"`&amp;` is an undecoded XML/HTML entity", "Replace with `&`", "&amp;"}},
       "@misc{k, title = {R\\&D}}"},
      {"decimal and hexadecimal",
       "@misc{k, note = {&#233;t&#x00E9;}}",
       {{"`&#233;` is an undecoded XML/HTML entity", "Replace with `é`", "&#233;"},
        {"`&#x00E9;` is an undecoded XML/HTML entity", "Replace with `é`", "&#x00E9;"}},
       "@misc{k, note = {été}}"},
      {"named",
       "@misc{k, note = {&lt;&gt;&apos;&quot;}}",
       {{"`&lt;` is an undecoded XML/HTML entity", "Replace with `<`", "&lt;"},
        {"`&gt;` is an undecoded XML/HTML entity", "Replace with `>`", "&gt;"},
        {"`&apos;` is an undecoded XML/HTML entity", "Replace with `'`", "&apos;"},
        {"`&quot;` is an undecoded XML/HTML entity", "Replace with `\"`", "&quot;"}},
       "@misc{k, note = {<>'\"}}"},
      {"percent in title",
       "@misc{k, title = {50&#37; off}}",
       {{"`&#37;` is an undecoded XML/HTML entity", "Replace with `\\%`", "&#37;"}},
       "@misc{k, title = {50\\% off}}"},
      {"hash in quoted title",
       "@misc{k, title = \"No &#35;1\"}",
       {{"`&#35;` is an undecoded XML/HTML entity", "Replace with `\\#`", "&#35;"}},
       "@misc{k, title = \"No \\#1\"}"},
      {"one piece of several",
       "@misc{k, title = {A&amp;} # x # \"&lt;\"}",
       {{"`&amp;` is an undecoded XML/HTML entity", "Replace with `\\&`", "&amp;"},
        {"`&lt;` is an undecoded XML/HTML entity", "Replace with `<`", "&lt;"}},
       "@misc{k, title = {A\\&} # x # \"<\"}"},
      // Regressions: not references.
      {"bare ampersand", "@misc{k, note = {A & B; C}}", {}},
      {"unknown name", "@misc{k, note = {&nbsp;}}", {}},
      {"no digits", "@misc{k, note = {&#; &#x;}}", {}},
      {"abbreviation name", "@misc{k, journal = R&amp;D}", {}},
  };
  rule_harness::expect_rule_cases(LintRule::BIB26, Dialect::BibTeX, cases,
                                  {.fix_replaces_span = true});
}

// A reference XML rejects, and one whose character would break the value's
// syntax where it stands, are reported without a fix; in TeX fields the
// syntax characters are written as commands instead.
TEST(HtmlEntities, ReplacementsThatWouldBreakTheValue) {
  // A false ends each finding that carries no fix. Such a help repeats the reference itself for an
  // upper-case X, a surrogate, 1114112 (0x110000), zero, or a number too long for 64 bits. A brace
  // in a url or after a backslash gets no fix either. In TeX fields, braces and backslash become
  // {\textbraceleft}, {\textbraceright} and {\textbackslash}, and a quote in a quoted title
  // becomes {"} unless braces already hold it.
  const RuleCase cases[] = {
      {"upper-case X",
       "@misc{k, note = {&#X41;}}",
       {{"`&#X41;` is an undecoded XML/HTML entity", "Replace with `&#X41;`", "&#X41;", false}}},
      {"lone surrogate",
       "@misc{k, note = {&#xD800;}}",
       {{"`&#xD800;` is an undecoded XML/HTML entity", "Replace with `&#xD800;`", "&#xD800;",
         false}}},
      {"beyond Unicode",
       "@misc{k, note = {&#1114112;&#99999999999999999999;}}",
       {{"`&#1114112;` is an undecoded XML/HTML entity", "Replace with `&#1114112;`", "&#1114112;",
         false},
        {"`&#99999999999999999999;` is an undecoded XML/HTML entity",
         "Replace with `&#99999999999999999999;`", "&#99999999999999999999;", false}}},
      {"nul",
       "@misc{k, note = {&#0;}}",
       {{"`&#0;` is an undecoded XML/HTML entity", "Replace with `&#0;`", "&#0;", false}}},
      {"braces in a TeX field",
       "@misc{k, title = {&#123;x&#125;}}",
       {{"`&#123;` is an undecoded XML/HTML entity", "Replace with `{\\textbraceleft}`", "&#123;"},
        {"`&#125;` is an undecoded XML/HTML entity", "Replace with `{\\textbraceright}`",
         "&#125;"}},
       "@misc{k, title = {{\\textbraceleft}x{\\textbraceright}}}"},
      {"backslash in a TeX field",
       "@misc{k, note = {a&#92;b}}",
       {{"`&#92;` is an undecoded XML/HTML entity", "Replace with `{\\textbackslash}`", "&#92;"}},
       "@misc{k, note = {a{\\textbackslash}b}}"},
      {"backslash in a url",
       "@misc{k, url = {a&#92;b}}",
       {{"`&#92;` is an undecoded XML/HTML entity", "Replace with `\\`", "&#92;"}},
       "@misc{k, url = {a\\b}}"},
      {"brace in a url",
       "@misc{k, url = {a&#x7b;b}}",
       {{"`&#x7b;` is an undecoded XML/HTML entity", "Replace with `{`", "&#x7b;", false}}},
      {"brace after a backslash",
       "@misc{k, title = {a\\&#123;}}",
       {{"`&#123;` is an undecoded XML/HTML entity", "Replace with `{`", "&#123;", false}}},
      {"quote in a quoted title",
       "@misc{k, title = \"Say &quot;hi&quot;\"}",
       {{"`&quot;` is an undecoded XML/HTML entity", "Replace with `{\"}`", "&quot;"},
        {"`&quot;` is an undecoded XML/HTML entity", "Replace with `{\"}`", "&quot;"}},
       "@misc{k, title = \"Say {\"}hi{\"}\"}"},
      {"quote inside braces of a quoted title",
       "@misc{k, title = \"{&quot;}\"}",
       {{"`&quot;` is an undecoded XML/HTML entity", "Replace with `\"`", "&quot;"}},
       "@misc{k, title = \"{\"}\"}"},
      {"quote in a quoted url",
       "@misc{k, url = \"a&quot;b\"}",
       {{"`&quot;` is an undecoded XML/HTML entity", "Replace with `\"`", "&quot;", false}}},
  };
  rule_harness::expect_rule_cases(LintRule::BIB26, Dialect::BibTeX, cases,
                                  {.fix_replaces_span = true});
}

// The hand-written matcher finds exactly what the documented pattern finds.
TEST(HtmlEntities, FinderAgreesWithPattern) {
  // The documented pattern, in a group so that each match can be taken.
  static const Regex kPattern{R"((&(?:amp|lt|gt|quot|apos|#[0-9]+|#[xX][0-9a-fA-F]+);))"};
  // Edge cases for the finder: an & just before a reference, missing semicolons, x or X with hex
  // digits of either case, no digits, leading zeros, and a name in capitals, which the pattern
  // does not match.
  constexpr std::string_view kTexts[] = {
      "R&amp;D",      "&&amp;;",    "&#12;&#x1F;&#X1f;", "&#x;&#;&#1a;",
      "&ampx;&amp",   "a&lt;b&gt",  "&quot&quot;",       "&#00000000065;",
      "&apos;&APOS;", "plain",      "&#x&#xAb;",         "&",
      "&#",           "&amp;&amp;", "x&#9;y&#10",
  };
  for (std::string_view text : kTexts) {
    // Labels any failure below with the text being checked.
    SCOPED_TRACE(text);
    std::vector<TextRange> expected;
    re2::StringPiece input(text.data(), text.size());
    re2::StringPiece match;
    // FindAndConsume moves input past each match, so a match starts at the consumed length minus
    // its size. For R&amp;D the input stops at offset 6 and the match is 5 long, giving the range
    // [1, 6).
    while (RE2::FindAndConsume(&input, *kPattern, &match)) {
      const auto start = static_cast<std::size_t>(input.data() - text.data()) - match.size();
      expected.push_back({start, start + match.size()});
    }
    const std::vector<TextRange> found = find_html_entities(text);
    // ASSERT_EQ returns from the whole test on a count mismatch. This keeps the loop below from
    // indexing past either vector, but it also skips the texts after this one.
    ASSERT_EQ(found.size(), expected.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i].start, expected[i].start);
      EXPECT_EQ(found[i].end, expected[i].end);
    }
  }
}

}  // namespace
}  // namespace citeforge::check

#include "check/rules/consecutive_whitespace.hpp"

#include <gtest/gtest.h>

#include "check/rules/rule_harness.hpp"

namespace citeforge::check {
namespace {

using rule_harness::RuleCase;

constexpr const char* kMessage = "Consecutive whitespace";
constexpr const char* kHelp = "Replace with a single space";

// A run of blanks collapses to one space, a run of ties to one tie; a run
// that crosses a line break is indentation and stays.
TEST(ConsecutiveWhitespace, Cases) {
  const RuleCase cases[] = {
      {"spaces",
       "@misc{k, title = {Deep   Learning}}",
       {{kMessage, kHelp, "   "}},
       "@misc{k, title = {Deep Learning}}"},
      {"ties", "@misc{k, title = {A~~B}}", {{kMessage, kHelp, "~~"}}, "@misc{k, title = {A~B}}"},
      {"tie and space",
       "@misc{k, title = {A~ B}}",
       {{kMessage, kHelp, "~ "}},
       "@misc{k, title = {A B}}"},
      {"tab and carriage return",
       "@misc{k, note = {a\t\rb}}",
       {{kMessage, kHelp, "\t\r"}},
       "@misc{k, note = {a b}}"},
      {"several runs in order",
       "@misc{k, title = {A  B}, note = \"x \t y\"}",
       {{kMessage, kHelp, "  "}, {kMessage, kHelp, " \t "}},
       "@misc{k, title = {A B}, note = \"x y\"}"},
      {"before the comma",
       "@misc{k, title = {X}   , year = 2020}",
       {{kMessage, kHelp, "   "}},
       "@misc{k, title = {X} , year = 2020}"},
      {"between pieces",
       "@misc{k, title = {A}  # {B}}",
       {{kMessage, kHelp, "  "}},
       "@misc{k, title = {A} # {B}}"},
      // Regressions: each of these is fine as it stands.
      {"continued line", "@misc{k, title = {A\n    B}}", {}},
      {"crlf continuation", "@misc{k, title = {A \r\n  B}}", {}},
      {"single blanks", "@misc{k, title = {A B~C}}", {}},
      // "\ " is a control space and "\~" an accent; only what follows them
      // is a run.
      {"control space", "@misc{k, title = {a\\  b}}", {}},
      {"escaped tie", "@misc{k, title = {a\\~~b}}", {}},
      {"escaped tie then run",
       "@misc{k, title = {a\\~~~b}}",
       {{kMessage, kHelp, "~~"}},
       "@misc{k, title = {a\\~~b}}"},
      // A tie in a URL is a plain character.
      {"tilde in url", "@misc{k, url = {http://h/~~x}}", {}},
      {"spaces in url",
       "@misc{k, url = {http://h/a  b}}",
       {{kMessage, kHelp, "  "}},
       "@misc{k, url = {http://h/a b}}"},
  };
  rule_harness::expect_rule_cases(LintRule::BIB04, Dialect::BibTeX, cases,
                                  {.fix_replaces_span = true});
}

TEST(CollapseWhitespace, Cases) {
  struct Case {
    const char* name;
    std::string_view text;
    std::string_view expected;
  };
  constexpr Case kCases[] = {
      {"plain", "Deep   Learning", "Deep Learning"},
      {"ties only", "A~~~B", "A~B"},
      {"mixed run", "A ~\tB", "A B"},
      {"line feed kept", "A  \n  B", "A  \n  B"},
      {"edges", "  A  ", " A "},
      {"nothing to do", "A B", "A B"},
      {"escaped", "a\\  b", "a\\  b"},
      {"empty", "", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(collapse_whitespace(c.text), c.expected);
  }
}

// Long values are scanned sixteen bytes at a time: a run is found wherever it
// falls against those blocks, including across one and at the very end.
TEST(CollapseWhitespace, RunsAtEveryOffsetOfALongValue) {
  struct Run {
    std::string_view run;
    std::string_view collapsed;
  };
  constexpr Run kRuns[] = {{"  ", " "}, {"~~", "~"}, {" \t~ ", " "}, {"\\  ", "\\  "}};
  for (const Run& r : kRuns) {
    for (std::size_t before = 0; before < 40; ++before) {
      for (const std::size_t after : {std::size_t{0}, std::size_t{1}, std::size_t{20}}) {
        SCOPED_TRACE(::testing::Message() << r.run << " after " << before << " bytes");
        const std::string head(before, 'a');
        const std::string tail(after, 'b');
        EXPECT_EQ(collapse_whitespace(head + std::string(r.run) + tail),
                  head + std::string(r.collapsed) + tail);
      }
    }
  }
  // Single blanks and ties between words are left alone.
  const std::string words = "a b~c d e~f g h i j k l m n o p q r s t u v w x y z";
  EXPECT_EQ(collapse_whitespace(words), words);
}

}  // namespace
}  // namespace citeforge::check

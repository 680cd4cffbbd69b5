#include "check/rules/name_spans.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace citeforge::check {
namespace {

// Each name as "family|given", or "family" when it has no given range.
std::vector<std::string> names_of(std::string_view text) {
  std::vector<std::string> out;
  for (const NameSpans& name : split_name_spans(text)) {
    std::string shown(text.substr(name.family.start, name.family.end - name.family.start));
    if (name.given) {
      shown += '|';
      shown += text.substr(name.given->start, name.given->end - name.given->start);
    }
    out.push_back(std::move(shown));
  }
  return out;
}

struct SplitCase {
  const char* name;
  const char* text;
  std::vector<std::string> names;
};

// Names are separated by a lower-case "and" between single white-space
// characters outside braces, then read by their commas; parts are trimmed.
TEST(SplitNameSpans, SeparatesAndReadsNames) {
  const SplitCase cases[] = {
      {"family first", "Smith, John and Doe, J.", {"Smith|John", "Doe|J."}},
      {"braced corporate name",
       "{Barnes and Noble} and Jane Doe",
       {"{Barnes and Noble}", "Doe|Jane"}},
      {"split at the last space", "Ana de la Cruz", {"Cruz|Ana de la"}},
      {"single word", "Aristotle", {"Aristotle"}},
      {"empty given name", "Smith,", {"Smith|"}},
      {"suffix in the middle", "Doe, Jr., John", {"Doe|John"}},
      {"three commas read as one text", "a, b, c, d", {"d|a, b, c,"}},
      {"trimmed parts", "  Smith ,\tJohn  and Doe", {"Smith|John", "Doe"}},
      {"line break around and", "Smith and\nDoe", {"Smith", "Doe"}},
      {"no-break spaces around and", "Smith\u00A0and\u00A0Doe", {"Smith", "Doe"}},
      {"two spaces before and", "Smith  and Doe", {"Smith", "Doe"}},
      {"upper-case AND", "Smith AND Doe", {"Doe|Smith AND"}},
      {"and inside words", "Alexander Sandberg", {"Sandberg|Alexander"}},
      {"and at the very end", "Smith and", {"and|Smith"}},
      {"braces closed before the separator", "{A and} and B", {"{A and}", "B"}},
      {"unbalanced braces never separate", "{Smith and Doe", {"{Smith and Doe"}},
      {"more closing than opening braces", "Smith} and Doe", {"Smith} and Doe"}},
      {"comma inside braces", "{Barnes, Noble Inc} and Doe, J.", {"{Barnes, Noble Inc}", "Doe|J."}},
      {"space inside braces", "Harry B. {Hunt III}", {"{Hunt III}|Harry B."}},
      {"braced family after a comma", "{van Dyke}, Anne", {"{van Dyke}|Anne"}},
      {"empty text", "", {""}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(names_of(c.text), c.names);
  }
}

// A given range that trims to nothing sits where the trimmed text would.
TEST(SplitNameSpans, EmptyGivenRangeLiesInsideTheName) {
  const std::vector<NameSpans> names = split_name_spans("Smith,  ");
  ASSERT_EQ(names.size(), 1U);
  ASSERT_TRUE(names[0].given.has_value());
  EXPECT_EQ(names[0].given->start, names[0].given->end);
  EXPECT_GE(names[0].given->start, 6U);
  EXPECT_LE(names[0].given->end, 8U);
}

// The kept split belongs to the text: the same memory holding another text of
// the same length is split again.
TEST(SharedNameSpans, FollowsTheTextNotItsAddress) {
  std::array<char, 16> buffer{};
  const auto set = [&](std::string_view text) {
    std::copy(text.begin(), text.end(), buffer.begin());
    return std::string_view(buffer.data(), text.size());
  };
  const std::string_view two = set("Smith and Jones");
  EXPECT_EQ(shared_name_spans(two).size(), 2U);
  EXPECT_EQ(shared_name_spans(two).size(), 2U);
  const std::string_view one = set("Smith, Jo Jones");
  ASSERT_EQ(shared_name_spans(one).size(), 1U);
  EXPECT_TRUE(shared_name_spans(one)[0].given.has_value());
}

// Initials keep the first letter of each word, hyphens and spaces; a "."
// ends a word's initial.
TEST(InitialsOf, AbbreviatesEachWord) {
  const std::pair<const char*, const char*> cases[] = {
      {"John Ronald", "J. R."},
      {"Jean-Pierre", "J.-P."},
      {"J. Robert", "J. R."},
      {"J.R.", "J."},
      {"  John  ", "J."},
      {"Émile Ångström", "É. Å."},
      {"John\nRonald", "J. R."},
      {"{\\'E}mile", "E."},
      {"john", "j."},
      {"123", ""},
      {"--", "--"},
      {"", ""},
  };
  for (const auto& [given, initials] : cases) {
    SCOPED_TRACE(given);
    EXPECT_EQ(initials_of(given), initials);
  }
}

}  // namespace
}  // namespace citeforge::check

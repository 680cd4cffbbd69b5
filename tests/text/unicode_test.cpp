#include "text/unicode.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace citeforge {
namespace {

// Cluster boundaries as byte offsets: characters that join their neighbours
// (combining marks, CR LF, joiners, regional indicators, Hangul jamo) give
// one cluster; everything else one cluster per character.
TEST(GraphemeBoundaries, Cases) {
  struct Case {
    const char* name;
    std::string_view text;
    std::vector<std::size_t> boundaries;
  };
  const Case cases[] = {
      {"empty", "", {0}},
      {"ascii", "abc", {0, 1, 2, 3}},
      {"crlf", "a\r\nb\r", {0, 1, 3, 4, 5}},
      {"composed", "é中", {0, 2, 5}},
      {"combining mark", "ae\u0301x", {0, 1, 4, 5}},
      {"mark after other scripts", "αβ e\u0301", {0, 2, 4, 5, 8}},
      {"two marks", "e\u0301\u0323!", {0, 5, 6}},
      {"flag", "\U0001F1EB\U0001F1F7x", {0, 8, 9}},
      {"zwj sequence", "\U0001F469\u200D\U0001F4BB", {0, 11}},
      {"hangul jamo", "\u1112\u1161\u11AB.", {0, 9, 10}},
      {"lone mark", "\u0301a", {0, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(grapheme_boundaries(c.text), c.boundaries);
  }
}

}  // namespace
}  // namespace citeforge

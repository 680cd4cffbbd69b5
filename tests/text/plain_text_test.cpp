/*
 * Checks tex_to_plain_text, which drops braces, font commands and math dollars, resolves accents
 * and escaped specials, turns ties and dash ligatures into Unicode, and collapses white space.
 * Also checks is_one_braced_group, which asks whether one outer brace pair spans the entire text.
 */
#include "text/plain_text.hpp"

#include <gtest/gtest.h>

#include <utility>

namespace citeforge {
namespace {

TEST(TexToPlainText, RemovesMarkupAndKeepsText) {
  const std::pair<const char*, const char*> cases[] = {
      {"M{\\\"u}nchen", "M\u00fcnchen"},
      {"{Bayesian} {{Networks}}", "Bayesian Networks"},
      {"The \\emph{best} of \\textbf{all}", "The best of all"},
      {"\\TeX\\ and \\LaTeX{} are \\TeX", "TeX and LaTeX are TeX"},
      {"{\\em Word} and {\\bf more}", "Word and more"},
      {"The {\\TUG} and \\textsc {Foo}", "The TUG and Foo"},
      {"A \\& B, 50\\%, x\\_y, \\$5, \\#1", "A & B, 50%, x_y, $5, #1"},
      {"Fig.~3", "Fig.\u00a03"},
      {"  A\n      long\ttitle  ", "A long title"},
      {"1990--1995 --- an era", "1990\u20131995 \u2014 an era"},
      {"mass $E=mc^2$", "mass E=mc^2"},
      {"Caf\\'{e} \\\\ Bar", "Caf\u00e9 Bar"},
      {"plain text - with a hyphen", "plain text - with a hyphen"},
      {"\\\u00e9", "\u00e9"},
      {"", ""},
  };
  // Each pair is the input, then the expected output; the input is traced so that a failure names
  // its case.
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(tex_to_plain_text(text), expected);
  }
}

TEST(IsOneBracedGroup, WholeTextOnly) {
  EXPECT_TRUE(is_one_braced_group("{World Health Organization}"));
  EXPECT_TRUE(is_one_braced_group("{A {B} C}"));
  // Two groups side by side fail, even though the text starts and ends with a brace, because the
  // first group closes before the end.
  EXPECT_FALSE(is_one_braced_group("{A} and {B}"));
  EXPECT_FALSE(is_one_braced_group("Ban {Ki-moon}"));
  // "{}x" fails because its group closes before the last character; "{" fails because it never
  // closes.
  EXPECT_FALSE(is_one_braced_group("{}x"));
  EXPECT_FALSE(is_one_braced_group("{"));
}

}  // namespace
}  // namespace citeforge

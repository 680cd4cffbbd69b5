/*
 * Tests the TeX helpers. tokenize_tex splits text into typed byte ranges; find_tex_commands
 * reports each command with its accent argument and span; widen_to_braces grows a span over braces
 * around it. tex_to_unicode, look_alike_replacement, char_to_tex and unicode_to_tex convert
 * between TeX spellings and Unicode. The last test feeds unicode_to_tex output back into
 * tex_to_unicode to check that the two directions agree.
 */
#include "text/tex.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "text/regex.hpp"

namespace citeforge {
namespace {

using Kind = TexTokenKind;

// Tokens cover the text exactly: control words take all following ASCII
// letters, control symbols one (possibly multi-byte) character, "$$" is one
// toggle and a trailing backslash is a command with an empty name.
TEST(TokenizeTex, SplitsIntoTokens) {
  // Expected tokens are given as a kind and a half-open byte range [start, end) into the text.
  struct Case {
    const char* name;
    const char* text;
    std::vector<TexToken> tokens;
  };
  // In "\\ss1" the control word stops at the digit, so ss is a command at bytes 0 to 3 and "1" is
  // text at 3 to 4. In "\\$$$$" the escaped dollar takes two bytes, the next two dollars form one
  // toggle and the last dollar is a toggle of its own.
  const Case cases[] = {
      {"control word then text", "\\ss1", {{Kind::Command, 0, 3}, {Kind::Text, 3, 4}}},
      {"control symbol",
       "\\'{e}",
       {{Kind::Command, 0, 2},
        {Kind::OpenBrace, 2, 3},
        {Kind::Text, 3, 4},
        {Kind::CloseBrace, 4, 5}}},
      {"escaped dollar and double dollar",
       "\\$$$$",
       {{Kind::Command, 0, 2}, {Kind::MathToggle, 2, 4}, {Kind::MathToggle, 4, 5}}},
      {"multi-byte text and symbol",
       "\xC3\xA9\\\xC3\xA9",
       {{Kind::Text, 0, 2}, {Kind::Command, 2, 5}}},
      {"backslash at the end", "a\\", {{Kind::Text, 0, 1}, {Kind::Command, 1, 2}}},
      {"empty", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tokenize_tex(c.text), c.tokens);
  }
}

// Copies a TexCommand's views into owned strings, so that expected values can be written as
// literals and compared with the defaulted ==.
struct Occurrence {
  std::string name;
  std::optional<std::string> argument;
  std::size_t start;
  std::size_t end;
  friend bool operator==(const Occurrence&, const Occurrence&) = default;
};

// A missing argument stays nullopt instead of becoming an empty string, so "no argument" and
// "empty argument" stay distinct in the comparison.
std::vector<Occurrence> occurrences(std::string_view text) {
  std::vector<Occurrence> out;
  for (const TexCommand& c : find_tex_commands(text)) {
    std::optional<std::string> argument;
    if (c.argument) argument = std::string(*c.argument);
    out.push_back({std::string(c.name), argument, c.start, c.end});
  }
  return out;
}

// Commands take the blanks after them, accents take one character or one
// balanced group, arguments are not searched again, and math is skipped.
TEST(FindTexCommands, FindsCommandsAndArguments) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<Occurrence> expected;
  };
  // In "Stra\\ss e" the command spans bytes 4 to 8: the backslash, ss and the blank after it. In
  // "\\'{a{b}c}d" the argument is the inner text a{b}c of the balanced group, and the span ends at
  // 9, just before d.
  const Case cases[] = {
      {"braced dotless i is one argument", "\\\"{\\i}", {{"\"", "\\i", 0, 6}}},
      {"blanks after a control word", "Stra\\ss e", {{"ss", std::nullopt, 4, 8}}},
      {"blanks before an accent argument", "\\' \te", {{"'", "e", 0, 5}}},
      {"nested braces in the argument", "\\'{a{b}c}d", {{"'", "a{b}c", 0, 9}}},
      {"unmatched brace gives no argument", "\\'{ab", {{"'", std::nullopt, 0, 2}}},
      {"dotless i after an accent is its argument", "\\'\\i", {{"'", "\\i", 0, 4}}},
      {"dotless j takes its blanks along", "\\v\\j x", {{"v", "\\j", 0, 5}}},
      {"accent before another command has no argument",
       "\\'\\o",
       {{"'", std::nullopt, 0, 2}, {"o", std::nullopt, 2, 4}}},
      {"a longer control word is not dotless i",
       "\\'\\it",
       {{"'", std::nullopt, 0, 2}, {"it", std::nullopt, 2, 5}}},
      {"non-accent commands take no argument", "\\textbf{X}", {{"textbf", std::nullopt, 0, 7}}},
      {"math is skipped", "$\\'e$ \\o", {{"o", std::nullopt, 6, 8}}},
      {"display math is skipped", "$$\\alpha$$\\o", {{"o", std::nullopt, 10, 12}}},
      {"escaped dollar does not open math",
       "\\$5 {\\'e}",
       {{"$", std::nullopt, 0, 2}, {"'", "e", 5, 8}}},
      {"dollar inside an argument does not toggle",
       "\\'{$}\\o",
       {{"'", "$", 0, 5}, {"o", std::nullopt, 5, 7}}},
      {"trailing backslash", "x\\", {{"", std::nullopt, 1, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(occurrences(c.text), c.expected);
  }
}

// The range grows only when a brace sits on both sides: 1..3 in "{\\o}" becomes 0..4, while a lone
// opening or closing brace leaves the range as given.
TEST(WidenToBraces, TakesOnlyBracesOnBothSides) {
  EXPECT_EQ(widen_to_braces("{\\o}", 1, 3), std::make_pair(std::size_t{0}, std::size_t{4}));
  EXPECT_EQ(widen_to_braces("{\\o", 1, 3), std::make_pair(std::size_t{1}, std::size_t{3}));
  EXPECT_EQ(widen_to_braces("\\o}", 0, 2), std::make_pair(std::size_t{0}, std::size_t{2}));
  EXPECT_EQ(widen_to_braces("x{\\o}x", 2, 4), std::make_pair(std::size_t{1}, std::size_t{5}));
}

// Accents, named characters, math skipping and \href links.
TEST(TexToUnicode, ConvertsKnownCommands) {
  struct Case {
    const char* name;
    const char* tex;
    const char* unicode;
  };
  // Unknown commands, math and escaped dollars come back unchanged. An accent over a group of
  // several letters is not composed: the expected output keeps the letters and appends the
  // accent's own bytes after them.
  const Case cases[] = {
      {"braced accent", "Schr{\\\"o}dinger", "Schrödinger"},
      {"bare accent", "Schr\\\"odinger", "Schrödinger"},
      {"named characters", "{\\AA}ngstr{\\\"o}m", "Ångström"},
      {"control word eats the blank", "Stra\\ss e", "Straße"},
      {"accent over dotless i", "\\'{\\i}", "í"},
      {"accent over dotless j", "\\v{\\j}", "ǰ"},
      {"accent over a group does not compose", "\\'{ab}", "ab\xCC\x81"},
      {"accent over nothing", "\\'{}", "\xCC\x81"},
      {"letter-named accents", "\\v{C}apek \\c{c}a \\H{o} \\k{a} \\d{a} \\u{a} \\r{u}",
       "Čapek ça ő ą ạ ă ů"},
      {"both spellings of eth", "\\DE\\DH", "ÐÐ"},
      {"names are case-sensitive", "\\SS", "\\SS"},
      {"inline math kept", "$\\'e$", "$\\'e$"},
      {"display math kept", "$$\\alpha$$", "$$\\alpha$$"},
      {"escaped dollar", "\\$5 {\\'e}", "\\$5 é"},
      {"unknown commands kept", "\\textbf{X} and \\emph{y}", "\\textbf{X} and \\emph{y}"},
      {"accent before dotless i", "D{\\'\\i}az", "Díaz"},
      // The blanks after the control word \i go with it, as in TeX.
      {"every accent over bare dotless letters", "\\`\\i \\^\\i \\\"\\i{} \\v\\j", "ìîï{} ǰ"},
      {"dotless i braced with blanks", "\\'{\\i }", "í"},
      {"accent before another command", "\\'\\o", "\\'ø"},
      {"href becomes its link text", "see \\href{http://x.org/a}{Link text}.", "see Link text."},
      {"no backslash", "plain {text} $x$", "plain {text} $x$"},
      {"unbalanced braces", "{\\\"o", "{ö"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tex_to_unicode(c.tex), c.unicode);
  }
}

// Typographic dashes, quotes and the no-break space map to ASCII TeX spellings. Every other
// character, plain ASCII included, gives nullopt, so that callers can tell "no change" apart from
// a replacement.
TEST(LookAlikeReplacement, MapsTypographicCharacters) {
  struct Case {
    char32_t c;
    std::optional<std::string_view> ascii;
  };
  const Case cases[] = {
      {0x00A0, "~"},          {0x2010, "-"},          {0x2011, "-"},
      {0x2012, "-"},          {0x2212, "-"},          {0x2013, "--"},
      {0x2014, "---"},        {0x2015, "---"},        {0x2018, "`"},
      {0x2019, "'"},          {0x201C, "``"},         {0x201D, "''"},
      {0x2016, std::nullopt}, {0x2017, std::nullopt}, {0x201A, std::nullopt},
      {0x201B, std::nullopt}, {U'-', std::nullopt},
  };
  for (const Case& c : cases) {
    // The code point is traced as a number, since the character may not print legibly.
    SCOPED_TRACE(static_cast<unsigned>(c.c));
    EXPECT_EQ(look_alike_replacement(c.c), c.ascii);
  }
}

// Look-alikes first, then named spellings, then a base plus one accent mark.
TEST(CharToTex, SpellsSingleCharacters) {
  // Spellings are wrapped in braces so that each stays one unit next to the letters that follow,
  // except the dash ligature. Dotless i and j stand in for i and j under accents. Characters with
  // no known spelling, and plain ASCII, give nullopt.
  struct Case {
    char32_t c;
    std::optional<std::string> tex;
  };
  const Case cases[] = {
      {U'é', "{\\'e}"},
      {U'ï', "{\\\"{\\i}}"},
      {U'í', "{\\'{\\i}}"},
      {U'ǰ', "{\\v{\\j}}"},
      {U'č', "{\\v{c}}"},
      {U'ç', "{\\c{c}}"},
      {U'Ő', "{\\H{O}}"},
      {U'ñ', "{\\~n}"},
      {U'ż', "{\\.z}"},
      {U'Ð', "{\\DH}"},
      {U'ß', "{\\ss}"},
      {U'å', "{\\aa}"},
      {U'™', "{\\texttrademark}"},
      {U'–', "--"},
      {U'ȷ', std::nullopt},
      {U'α', std::nullopt},
      {U'ǘ', std::nullopt},
      {U'a', std::nullopt},
      {U'ẞ', std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.c));
    EXPECT_EQ(char_to_tex(c.c), c.tex);
  }
}

// ASCII and unconvertible characters pass through untouched, so existing TeX such as "{\\'e}" is
// not escaped a second time.
TEST(UnicodeToTex, SpellsEveryConvertibleCharacter) {
  struct Case {
    const char* unicode;
    const char* tex;
  };
  const Case cases[] = {
      {"Ångström", "{\\AA}ngstr{\\\"o}m"},
      {"naïve", "na{\\\"{\\i}}ve"},
      {"12–15", "12--15"},
      {"α", "α"},
      {"ǘ", "ǘ"},
      {"plain ASCII {\\'e}", "plain ASCII {\\'e}"},
      {"“quoted” text", "``quoted'' text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unicode);
    EXPECT_EQ(unicode_to_tex(c.unicode), c.tex);
  }
}

// What unicode_to_tex writes, tex_to_unicode reads back.
TEST(UnicodeToTex, RoundTripsThroughTexToUnicode) {
  // Both lines mix accented letters, named letters and symbols, and each must come back unchanged
  // after the conversion in both directions.
  const char* texts[] = {
      "Ångström naïve Čapek Øresund Łódź Straße Œuvre Þór",
      "Erdős Dvořák Gödel Jiří Sørensen ǰ © § ¶ … † ‡ ™ £ « »",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(tex_to_unicode(unicode_to_tex(text)), text);
  }
}

}  // namespace
}  // namespace citeforge

/*
 * Checks that compile_ascii_regex gives RE2 patterns whose classes and case folding stay within
 * ASCII, and that the shared Regex wrapper hands out one pattern that works with
 * regex_replace_all.
 */
#include "text/regex.hpp"

#include <gtest/gtest.h>

namespace citeforge {
namespace {

struct MatchCase {
  const char* name;
  const char* pattern;
  const char* text;
  bool matches;
};

// Patterns match with ASCII classes: \s includes vertical tab but not a
// no-break space, and (?i) folds only ASCII letters.
constexpr MatchCase kMatchCases[] = {
    {"\\s matches vertical tab", R"(^a\sb$)", "a\vb", true},
    {"\\s matches form feed", R"(^a\sb$)", "a\fb", true},
    {"\\s rejects no-break space", R"(^a\sb$)",
     "a\xC2\xA0"
     "b",
     false},
    {"\\S rejects vertical tab", R"(^\S$)", "\v", false},
    {"\\S takes a letter", R"(^\S$)", "x", true},
    {"\\s inside a class", R"(^[\s,]+$)", " ,\v", true},
    {"(?i) folds ASCII", R"((?i)^doi:abc$)", "DOI:ABC", true},
    {"(?i) does not fold KELVIN SIGN", R"((?i)^k$)", "\xE2\x84\xAA", false},
    {"(?i) does not fold long s", R"((?i)^s$)", "\xC5\xBF", false},
    {"(?i) class range folds", R"((?i)^[a-c]+$)", "AbC", true},
    {"(?i) class range rejects KELVIN", R"((?i)^[j-l]$)", "\xE2\x84\xAA", false},
    {"(?i) negated class", R"((?i)^[^a]$)", "A", false},
    {"(?i:...) group is scoped", R"(^(?i:a)b$)", "AB", false},
    {"(?i:...) group folds inside", R"(^(?i:a)b$)", "Ab", true},
    {"(?-i) turns folding off", R"((?i)a(?-i)b)", "AB", false},
    {"escapes are kept", R"((?i)^\d+\.\w$)", "12.x", true},
    {"\\d is ASCII only", R"(^\d$)", "\xD9\xA3", false},
    {"\\b is an ASCII boundary: é is not a word character", R"(a\bé)", "aé", true},
    {"property escapes are not folded", R"((?i)^\p{Lu}$)", "A", true},
    {"property escapes, lower case rejected", R"((?i)^\p{Lu}$)", "a", false},
    {"class with shortDOI alphabet", R"((?i)^[0-9b-df-hj-np-tv-z]{3}$)", "BCD", true},
    {"class with shortDOI alphabet rejects vowel", R"((?i)^[0-9b-df-hj-np-tv-z]{3}$)", "bAd",
     false},
};

TEST(AsciiRegex, MatchesWithAsciiClasses) {
  for (const MatchCase& c : kMatchCases) {
    SCOPED_TRACE(c.name);
    // PartialMatch finds a match anywhere in the text, so the cases anchor with ^ and $ wherever
    // the whole text must match.
    auto re = compile_ascii_regex(c.pattern);
    // On failure, prints what ascii_regex_syntax gives for the pattern, to help show why the case
    // went wrong.
    EXPECT_EQ(RE2::PartialMatch(c.text, *re), c.matches) << ascii_regex_syntax(c.pattern);
  }
}

TEST(AsciiRegex, LazyPatternIsSharedAndReplaces) {
  // As a static, kDashes outlives each call; get() giving the same address twice shows that one
  // pattern is shared, not built again.
  static const Regex kDashes{R"(\s*--+\s*)"};
  EXPECT_EQ(&kDashes.get(), &kDashes.get());
  // The pattern takes the blanks around any run of two or more hyphens, so "12 -- 15" and "3--4"
  // each become one hyphen with no spaces.
  EXPECT_EQ(regex_replace_all("12 -- 15, 3--4", *kDashes, "-"), "12-15, 3-4");
}

}  // namespace
}  // namespace citeforge

#include "model/entry_key.hpp"

#include <gtest/gtest.h>
#include <re2/re2.h>

#include <optional>
#include <string>
#include <vector>

#include "text/regex.hpp"

namespace citeforge {
namespace {

PersonName family(const char* name) { return {name, std::nullopt, std::nullopt}; }

// Keys come from the first author's family name, made ASCII and lower-case.
TEST(GenerateKey, BuildsKeyFromFirstAuthorAndYear) {
  struct Case {
    const char* name;
    std::vector<PersonName> authors;
    std::optional<std::string_view> year;
    const char* pattern;  // the whole key must match
  };
  const Case cases[] = {
      {"plain", {family("Smith"), family("Jones")}, "2020", "smith2020"},
      {"apostrophe", {family("O'Brien")}, "2020", "o_brien2020"},
      {"year kept as written", {family("Smith")}, "2020a", "smith2020a"},
      {"allowed punctuation", {family("Smith-Jones.Jr:x_y")}, "1", "smith-jones\\.jr:x_y1"},
      {"no year", {family("van der Berg")}, std::nullopt, "van_der_berg_[0-9a-f]{8}"},
      {"no authors", {}, "2020", "key[0-9a-f]{8}"},
      {"transliterated", {family("Müller-Łódź")}, "2001", "muller-lodz2001"},
      {"ideographs become syllables", {family("北京")}, "2001", "bei_jing2001"},
      {"no spelling", {family("\xF0\x9F\x98\x80x")}, "2001", "___x2001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string key = generate_key(c.authors, c.year);
    EXPECT_TRUE(RE2::FullMatch(key, *compile_ascii_regex(c.pattern))) << key;
  }
}

TEST(GenerateKey, DrawsFreshRandomDigits) {
  // Two draws of 32 random bits agree once in four billion runs.
  EXPECT_NE(generate_key({}, std::nullopt), generate_key({}, std::nullopt));
}

}  // namespace
}  // namespace citeforge

/*
 * Tests ISSN and ISBN check-digit validation and the RE2 patterns. Each Case pairs a text with the
 * validator to apply through a function pointer, so one table covers all three kinds.
 */
#include "model/isxn.hpp"

#include <gtest/gtest.h>

namespace citeforge {
namespace {

// Check digits, with separators ignored and X standing for ten.
TEST(Isxn, CheckDigits) {
  struct Case {
    const char* text;
    bool (*valid)(std::string_view);
    bool expected;
  };
  // Trace: 0000-006X passes in either case because X counts as ten in the check position.
  // 08044295X7 fails because X is accepted only there. A wrong check digit or a missing digit
  // fails.
  const Case cases[] = {
      {"0378-5955", is_valid_issn, true},           {"03785955", is_valid_issn, true},
      {"0378-5954", is_valid_issn, false},          {"0000-006X", is_valid_issn, true},
      {"0000-006x", is_valid_issn, true},           {"0378-595", is_valid_issn, false},
      {"0-306-40615-2", is_valid_isbn10, true},     {"0 306 40615 2", is_valid_isbn10, true},
      {"080442957X", is_valid_isbn10, true},        {"08044295X7", is_valid_isbn10, false},
      {"0-306-40615-3", is_valid_isbn10, false},    {"978-0-306-40615-7", is_valid_isbn13, true},
      {"9780306406157", is_valid_isbn13, true},     {"978-0-306-40615-6", is_valid_isbn13, false},
      {"979-10-90636-07-1", is_valid_isbn13, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.valid(c.text), c.expected);
  }
}

// The ISBN patterns take a whole text; the ISSN pattern finds ISSNs inside one.
TEST(Isxn, Patterns) {
  EXPECT_TRUE(RE2::FullMatch("0-306-40615-2", isbn10_regex()));
  // A leading word makes even a partial search fail, so the ISBN-10 pattern must match the whole
  // text.
  EXPECT_FALSE(RE2::PartialMatch("ISBN 0-306-40615-2", isbn10_regex()));
  EXPECT_FALSE(RE2::PartialMatch("030640615", isbn10_regex()));
  EXPECT_TRUE(RE2::PartialMatch("979 10 90636 07 1", isbn13_regex()));
  EXPECT_FALSE(RE2::PartialMatch("977-0-306-40615-7", isbn13_regex()));
  EXPECT_TRUE(RE2::PartialMatch("ISSN 0378-5955 (print)", issn_regex()));
  // A doubled hyphen breaks the ISSN pattern.
  EXPECT_FALSE(RE2::PartialMatch("0378--5955", issn_regex()));
}

}  // namespace
}  // namespace citeforge

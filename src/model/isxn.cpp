/*
 * Finds ISSN and ISBN candidates with three regexes, each compiled once on first use, and checks
 * them with three validators. Each validator strips separators through `compact`, then compares a
 * weighted digit sum with the check character.
 */
#include "model/isxn.hpp"

#include <string>

#include "base/utils.hpp"

namespace citeforge {
namespace {

// The characters of a candidate without separators.
std::string compact(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // Only "-" and ASCII white space are dropped, so "0317-8471" becomes "03178471"; every other
    // character stays and is rejected later.
    if (c != '-' && !is_ascii_space(c)) out += c;
  }
  return out;
}

}  // namespace

const RE2& issn_regex() {
  static const Regex re{R"(\d{4}-?\d{3}[\dX])"};
  return *re;
}

const RE2& isbn10_regex() {
  static const Regex re{R"(^(?:\d[- ]?){9}[\dX]$)"};
  return *re;
}

const RE2& isbn13_regex() {
  static const Regex re{R"(^97[89](?:[- ]?\d){10}$)"};
  return *re;
}

bool is_valid_issn(std::string_view issn) {
  const std::string digits = compact(issn);
  if (digits.size() != 8) return false;
  int sum = 0;
  for (std::size_t i = 0; i < 7; ++i) {
    if (!is_ascii_digit(digits[i])) return false;
    // Weights run 8 down to 2: digits 0317847 give 0+21+6+35+32+12+14 = 120, so check digit 1
    // makes 121, divisible by 11.
    sum += (digits[i] - '0') * static_cast<int>(8 - i);
  }
  int check = 0;
  if (is_ascii_digit(digits[7])) {
    check = digits[7] - '0';
  } else if (digits[7] == 'X' || digits[7] == 'x') {
    check = 10;
  } else {
    return false;
  }
  return (sum + check) % 11 == 0;
}

bool is_valid_isbn10(std::string_view isbn) {
  const std::string digits = compact(isbn);
  if (digits.size() != 10) return false;
  int sum = 0;
  for (std::size_t i = 0; i < 10; ++i) {
    int value = 0;
    if (is_ascii_digit(digits[i])) {
      value = digits[i] - '0';
    } else if (i == 9 && digits[i] == 'X') {
      value = 10;
    } else {
      return false;
    }
    sum += value * static_cast<int>(10 - i);
  }
  return sum % 11 == 0;
}

bool is_valid_isbn13(std::string_view isbn) {
  const std::string digits = compact(isbn);
  if (digits.size() != 13) return false;
  int sum = 0;
  for (std::size_t i = 0; i < 13; ++i) {
    if (!is_ascii_digit(digits[i])) return false;
    // The thirteenth character must still be a digit, but it is left out of the sum.
    if (i < 12) sum += (digits[i] - '0') * (i % 2 == 0 ? 1 : 3);
  }
  // The outer mod maps a sum ending in 0 to check digit 0 rather than 10; a sum of 93 needs 7.
  return digits[12] - '0' == (10 - sum % 10) % 10;
}

}  // namespace citeforge

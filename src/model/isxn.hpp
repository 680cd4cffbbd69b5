// ISSN and ISBN syntax and check digits.
//
// The patterns find candidates in free text; the validators decide whether a
// candidate's check digit is right. Validators take the candidate as written
// and ignore "-" and white space in it.
#pragma once

#include <string_view>

#include "text/regex.hpp"

namespace citeforge {

// An ISSN anywhere in a text: four digits, an optional "-", three digits and
// a check character (digit or "X"). Unanchored.
[[nodiscard]] const RE2& issn_regex();
// A whole text that is an ISBN-10: nine digits, each optionally followed by
// "-" or a space, then a digit or "X".
[[nodiscard]] const RE2& isbn10_regex();
// A whole text that is an ISBN-13: 978 or 979, then ten digits, each
// optionally preceded by "-" or a space.
[[nodiscard]] const RE2& isbn13_regex();

// Eight characters, seven digits weighted 8 down to 2 plus the check value
// (a digit, or 10 for "X"/"x"), divisible by 11.
[[nodiscard]] bool is_valid_issn(std::string_view issn);
// Ten characters, digits or a final "X" (10), weighted 10 down to 1, divisible by 11.
[[nodiscard]] bool is_valid_isbn10(std::string_view isbn);
// Thirteen digits; the last equals (10 - S mod 10) mod 10, S the first twelve
// weighted 1, 3, 1, 3, ...
[[nodiscard]] bool is_valid_isbn13(std::string_view isbn);

}  // namespace citeforge

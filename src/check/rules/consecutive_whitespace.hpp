// Runs of white space and ties ("~") in text: what BIB04
// consecutive_whitespace reports and what the entry normaliser collapses.
#pragma once

#include <string>
#include <string_view>

namespace citeforge::check {

// `text` with every run of two or more white-space characters (space, tab,
// line feed, vertical tab, form feed, carriage return) and "~" collapsed: a
// run of ties alone becomes one "~", any other run one space, and a run that
// holds a line feed stays as it is. A run that starts right after an escaping
// backslash loses its first character to the TeX command it ends ("\ " is a
// control space, "\~" an accent), so "\~~" is left alone.
[[nodiscard]] std::string collapse_whitespace(std::string_view text);

}  // namespace citeforge::check

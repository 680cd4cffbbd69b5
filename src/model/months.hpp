// The twelve months as BibTeX names them: the abbreviations every style
// defines ("jan" ... "dec", which are also the first three letters of each
// English name) and the names they expand to.
#pragma once

#include <array>
#include <string_view>

namespace citeforge {

inline constexpr std::array<std::string_view, 12> kMonthMacros = {
    "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
inline constexpr std::array<std::string_view, 12> kMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

}  // namespace citeforge

// The protected words: about 1,200 proper nouns (surnames of scientists and
// scholars, countries, regions, cities, nationalities and languages, companies
// and organisations) whose capital letter a title must keep, so a BibTeX style
// must not lower-case them. Accented words are also held in their TeX spelling
// with \" (R\"ontgen) where they have a diaeresis, and in plain ASCII (Rontgen).
//
// The set is constant data generated from data/protected_words.txt; nothing is
// built at run time.
#pragma once

#include <string_view>

namespace citeforge {

// Whether `word` is one of the protected words. The comparison is exact and
// case-sensitive ("Gauss" is protected, "gauss" and "GAUSS" are not); `word` is
// the word as written, without surrounding punctuation. Constant time.
[[nodiscard]] bool is_protected_word(std::string_view word);

}  // namespace citeforge

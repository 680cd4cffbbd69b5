// The title word finder: which words of a title must be enclosed in braces so
// that a BibTeX style that changes the case of titles keeps their capitals.
// Used by BIB15 protect_words and BIB35 fully_braced_title, and by the entry
// normaliser when it protects the words of fetched titles.
#pragma once

#include <string_view>
#include <vector>

#include "check/rules/rules.hpp"

namespace citeforge::check {

// The byte ranges of `text` that need braces, in text order and not
// overlapping. Words are split at space, tab, line feed, "~", "-" and "'",
// and stripped of leading and trailing characters other than letters, digits
// and ".". A stripped word needs braces when it is a protected word, when a
// character after its first is upper case (iPhone, DNA), or when it follows a
// word ending in ":" and begins with a capital (the A of "Deep Learning: A
// Survey"). Words joined by hyphens alone that all need braces form one range
// (DNA-RNA); a range with an odd number of "$" runs on through the next "$".
// A range that would begin right after an escaping backslash takes the
// backslash in, so that a control word is braced whole ({\LaTeX}, not
// \{LaTeX}). Words that overlap an XML/HTML character reference are never
// reported.
[[nodiscard]] std::vector<TextRange> find_protect_spans(std::string_view text);

// Whether `find_protect_spans` of `text` is exactly one range covering all of
// `text`: the text is one word that needs braces, such as "BERT".
[[nodiscard]] bool is_single_protect_word(std::string_view text);

}  // namespace citeforge::check

// The venue key: the form in which journal and publisher names are compared, so
// that "Journal of the American Chemical Society", "JOURNAL OF THE AMERICAN
// CHEMICAL SOCIETY" and "Journal of American Chemical Society" all meet, and an
// abbreviation such as "J. Am. Chem. Soc." meets its other spellings.
#pragma once

#include <string>
#include <string_view>

namespace citeforge {

// The venue key of `text`: split at white space (Unicode White_Space), each
// word lower-cased (full Unicode lower-casing), decomposed (NFD) and reduced to
// its ASCII letters and digits; reduced words that are empty or stop words are
// dropped (but for a conjunction that leads the name: "ET J." -> "etj") and
// the rest concatenated. "J. Am. Chem. Soc." -> "jamchemsoc",
// "Österreichische" -> "osterreichische". May be empty. Words of plain ASCII
// never reach ICU.
[[nodiscard]] std::string venue_key(std::string_view text);

// Whether `word` (already reduced: lower-case ASCII letters and digits) is one
// of the 38 stop words that venue keys leave out: articles, conjunctions and
// prepositions of English, French, German, Italian, Spanish and Latin names
// ("of", "the", "und", "für" as "fur", "della", ...).
[[nodiscard]] bool is_venue_stop_word(std::string_view word);

}  // namespace citeforge

// English title case after John Gruber's Title Case rules, for titles and
// names that online services deliver in sentence case or all lower case.
#pragma once

#include <string>
#include <string_view>

namespace citeforge {

// `text` (trimmed of white space at both ends) in title case. Words are the
// runs between white space; each word gets an upper-case first letter, except:
// - the small words a, an, and, as, at, but, by, en, for, if, in, of, on, or,
//   the, to, v, v., via, vs, vs., when written in lower case, stay lower case
//   unless they begin or end the title or a sub-phrase (after ":", ".", ";",
//   "?" or "!" and a space, or right inside an opening quote or bracket; before
//   a closing quote or bracket and a space);
// - a word with a capital after its first letter (iPhone, AT&T, McCarthy), a
//   word beginning with a digit (2lmc), a file path (/var/run), and URLs,
//   domain names and e-mail addresses (example.com, a@b.org), and character
//   references left in the text ("&nbsp;") stay as written.
// Hyphenated compounds are cased part by part, their first and last parts
// counting as the ends of a phrase ("In-Flight", "Stand-In", but
// "Step-by-Step"); words joined by "/" are cased each on its own
// ("Could/Should"). Quotes, brackets and other punctuation around a word are
// kept. Non-ASCII letters are upper-cased by the full Unicode mapping.
[[nodiscard]] std::string title_case(std::string_view text);

}  // namespace citeforge

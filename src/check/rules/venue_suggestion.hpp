// The text a name or venue rule writes into a field, in the form the rest of
// the catalogue expects, so that one rule's fix is never the next finding of
// another:
// - "&", "%" and "#" carry a backslash ("John Wiley \& Sons"), as everywhere in
//   a TeX field;
// - in a BibTeX file, characters outside ASCII are written as TeX
//   ("Birkh{\"a}user"); in a BibLaTeX file they stay Unicode, except the
//   typographic look-alikes of ASCII characters (en dash, curly apostrophe),
//   which are written in their ASCII spelling ("--", "'");
// - in a value delimited by double quotes, a double quote outside braces would
//   end the value early, so it is written in braces ("{"}").
#pragma once

#include <string>
#include <string_view>

#include "check/rules/utils.hpp"
#include "io/bib_reader.hpp"

namespace citeforge::check {

// `name` (plain Unicode, as the built-in tables hold it) written for a TeX
// field of a file of `dialect`: specials escaped, characters converted as
// described above.
[[nodiscard]] std::string tex_field_text(std::string_view name, Dialect dialect);

// `text` made safe as the new content of `value`: unchanged unless the value
// is delimited by double quotes, where each double quote outside braces is
// wrapped in braces. `source` is the text `value` points into.
[[nodiscard]] std::string fit_to_value(std::string text, const FieldText& value,
                                       std::string_view source);

}  // namespace citeforge::check

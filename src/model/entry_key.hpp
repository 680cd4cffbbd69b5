// Citation keys made up for entries that arrive without one (RIS records,
// online metadata, CSL-JSON items without an id).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/generic_entry.hpp"

namespace citeforge {

// A citation key for an entry without one: the first author's family name
// transliterated to ASCII, lower-cased, with every character other than a
// letter, digit, "-", ".", ":" or "_" replaced by "_", followed by the year
// text as given, or by "_" and eight random lower-case hexadecimal digits when
// there is no year. Without authors: "key" and eight random hexadecimal digits.
[[nodiscard]] std::string generate_key(const std::vector<PersonName>& authors,
                                       std::optional<std::string_view> year);

}  // namespace citeforge

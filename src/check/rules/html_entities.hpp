// XML/HTML character references left in field values by web metadata
// ("R&amp;D", "&#233;"): finding them and decoding them. Used by BIB26
// html_entities, by BIB24 unescaped_tex_char (an "&" that starts a reference
// is not a stray special character) and by the title word finder.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/rules/rules.hpp"

namespace citeforge::check {

// Every character reference of `text`, left to right and not overlapping: an
// "&", then amp, lt, gt, quot, apos, "#" with decimal digits or "#x"/"#X"
// with hexadecimal digits, then ";". Byte ranges into `text`.
[[nodiscard]] std::vector<TextRange> find_html_entities(std::string_view text);

// The character a reference found by `find_html_entities` stands for, by the
// XML rules: the five named references, "&#" decimal ";" and "&#x" hexadecimal
// ";" with a lower-case x, denoting a character XML allows (tab, line feed,
// carriage return, U+0020 and above; no surrogate, no U+FFFE or U+FFFF, nothing
// above U+10FFFF). Nothing when the reference breaks these rules.
[[nodiscard]] std::optional<std::string> decode_character_reference(std::string_view reference);

}  // namespace citeforge::check

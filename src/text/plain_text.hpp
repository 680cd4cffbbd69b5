// Plain text from .bib values, for formats whose readers know no TeX
// (CSL-JSON): what a typeset value reads as, without markup.
#pragma once

#include <string>
#include <string_view>

namespace citeforge {

// `text` as a reader sees it typeset: accents and named characters converted
// (`tex_to_unicode`), grouping braces and math shifts removed, a command
// given an argument and a font declaration dropped with their text kept
// (`\emph{word}` and `{\em word}` read "word"), any other command without
// argument read as its name (`\TeX` reads "TeX", `\TUG` "TUG"), the
// escaped characters `\&`, `\%`, `\_`, `\$`, `\#`, `\{` and `\}` as
// themselves, `~` as a no-break space, "--" and "---" as en and em dash, and
// every run of ASCII white space (line breaks and indentation of the source)
// as one space, none at either end. Text without any of these comes back as
// it is.
[[nodiscard]] std::string tex_to_plain_text(std::string_view text);
// The same, taking over a text that needs no change instead of copying it.
[[nodiscard]] std::string take_plain_text(std::string&& text);

// Whether `text` is one braced group from its first to its last byte
// ("{World Health Organization}", not "{A} and {B}").
[[nodiscard]] bool is_one_braced_group(std::string_view text);

}  // namespace citeforge

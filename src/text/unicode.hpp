// Unicode services over UTF-8 text, backed by ICU: case mapping, normalisation
// and character properties. ASCII-only input takes fast paths that do not
// touch ICU, so most bibliography text never pays for it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace citeforge {

// Full (context-free, root locale) lower- and upper-casing.
[[nodiscard]] std::string to_lower_full(std::string_view text);
[[nodiscard]] std::string to_upper_full(std::string_view text);
// Canonical composition (NFC) and decomposition (NFD).
[[nodiscard]] std::string to_nfc(std::string_view text);
[[nodiscard]] std::string to_nfd(std::string_view text);

[[nodiscard]] bool is_alphabetic(char32_t cp);
[[nodiscard]] bool is_alphanumeric(char32_t cp);  // Alphabetic or Nd
// Whether the character that ends just before byte `pos` of `text`, or the one
// that starts at `pos`, is alphanumeric; false at either end of the text.
[[nodiscard]] bool alphanumeric_before(std::string_view text, std::size_t pos);
[[nodiscard]] bool alphanumeric_at(std::string_view text, std::size_t pos);
[[nodiscard]] bool is_lowercase(char32_t cp);  // the Lowercase property
[[nodiscard]] bool is_uppercase(char32_t cp);  // the Uppercase property
// Whether any character of `text` has the Uppercase property.
[[nodiscard]] bool has_uppercase(std::string_view text);
// Whether `cp` is a combining mark (general category Mn, Mc or Me).
[[nodiscard]] bool is_combining_mark(char32_t cp);

// The byte offsets at which the extended grapheme clusters (UAX #29) of UTF-8
// `text` begin, followed by `text.size()`; empty text gives {0}. A base letter
// with its combining marks, a carriage return with its line feed, an emoji
// sequence are each one cluster. Text in which no character can join its
// neighbour (ASCII, most Latin, Greek, Cyrillic and CJK text) is split without
// ICU; anything else goes through ICU's character break iterator. Safe to call
// from several threads at once.
[[nodiscard]] std::vector<std::size_t> grapheme_boundaries(std::string_view text);

// The canonical decomposition (NFD) of the single character `cp`, as code
// points; `cp` alone when it has none.
[[nodiscard]] std::u32string canonical_decomposition(char32_t cp);

// Transliterates `text` to ASCII by the conventional Latin spellings of other
// scripts (ideographs become syllables separated by single spaces); a character
// that still has no ASCII spelling afterwards becomes "[?]". The result is ASCII.
// Safe to call from several threads at once.
[[nodiscard]] std::string transliterate_to_ascii(std::string_view text);

}  // namespace citeforge

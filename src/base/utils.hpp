// Small text helpers shared by every unit: trimming, ASCII case, UTF-8 walking.
// All functions are pure; views returned point into the argument.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace citeforge {

// Space, tab, line feed, vertical tab, form feed, carriage return.
[[nodiscard]] constexpr bool is_ascii_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
[[nodiscard]] constexpr bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
[[nodiscard]] constexpr bool is_ascii_alpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
[[nodiscard]] constexpr char ascii_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}
[[nodiscard]] constexpr char ascii_upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

[[nodiscard]] std::string ascii_lowercase(std::string_view text);
[[nodiscard]] std::string ascii_uppercase(std::string_view text);

// `ascii_lower` of every byte, for loops that lower a byte at each step.
inline constexpr auto kAsciiLower = [] {
  std::array<unsigned char, 256> table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    table[i] = static_cast<unsigned char>(ascii_lower(static_cast<char>(i)));
  }
  return table;
}();

// Inline, by table: field names are compared all the time, and most pairs
// already differ in length.
[[nodiscard]] inline bool equals_ignore_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (kAsciiLower[static_cast<unsigned char>(a[i])] !=
        kAsciiLower[static_cast<unsigned char>(b[i])]) {
      return false;
    }
  }
  return true;
}
[[nodiscard]] bool starts_with_ignore_ascii_case(std::string_view text, std::string_view prefix);

// Trims ASCII white space (see `is_ascii_space`).
[[nodiscard]] std::string_view trim_ascii(std::string_view text);
// Trims characters with the Unicode White_Space property.
[[nodiscard]] std::string_view trim_unicode(std::string_view text);
[[nodiscard]] std::string_view trim_unicode_end(std::string_view text);

// Whether `cp` has the Unicode White_Space property.
[[nodiscard]] bool is_unicode_space(char32_t cp);

// Decodes the UTF-8 character at `pos` of valid UTF-8 `text`; returns the code
// point and its length in bytes. Invalid bytes decode as U+FFFD of length 1.
struct DecodedChar {
  char32_t cp;
  std::size_t length;
};
[[nodiscard]] DecodedChar decode_utf8(std::string_view text, std::size_t pos);
// Appends the UTF-8 encoding of `cp`.
void append_utf8(std::string& out, char32_t cp);
// Whether `text` is well-formed UTF-8.
[[nodiscard]] bool is_valid_utf8(std::string_view text);
// Whether `pos` (<= size) starts a character of UTF-8 `text`.
[[nodiscard]] constexpr bool is_char_boundary(std::string_view text, std::size_t pos) {
  return pos == text.size() ||
         (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) != 0x80);
}

// Parses an unsigned decimal number with an optional leading "+" (no sign, no
// blanks otherwise); nothing on overflow or any other character.
[[nodiscard]] std::optional<std::uint64_t> parse_unsigned(std::string_view text);

// The first offset at or after `pos` of `s` (of `size` bytes) holding `a`,
// `b` or `c`, or `size`. Parsing and several checks pass long runs of plain
// text this way; SSE2 compares sixteen bytes at a time.
inline std::size_t find_any_of3(const char* s, std::size_t pos, std::size_t size, char a, char b,
                                char c) {
#if defined(__SSE2__)
  const __m128i va = _mm_set1_epi8(a);
  const __m128i vb = _mm_set1_epi8(b);
  const __m128i vc = _mm_set1_epi8(c);
  while (pos + 16 <= size) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + pos));
    const __m128i hit =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, va), _mm_cmpeq_epi8(chunk, vb)),
                     _mm_cmpeq_epi8(chunk, vc));
    const int mask = _mm_movemask_epi8(hit);
    if (mask != 0) {
      return pos + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
    pos += 16;
  }
#endif
  while (pos < size && s[pos] != a && s[pos] != b && s[pos] != c) ++pos;
  return pos;
}

#if defined(__SSE2__)
// The lanes of `chunk` that hold ASCII white space (`is_ascii_space`).
inline __m128i ascii_space_lanes(__m128i chunk) {
  // Tab to carriage return are 9 to 13: c - 9 <= 4 as unsigned bytes.
  const __m128i from_tab = _mm_sub_epi8(chunk, _mm_set1_epi8(9));
  const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(from_tab, _mm_set1_epi8(4)), from_tab);
  return _mm_or_si128(control, _mm_cmpeq_epi8(chunk, _mm_set1_epi8(' ')));
}
#endif

// The first offset at or after `pos` of `s` (of `size` bytes) that does not
// hold ASCII white space, or `size`. Most gaps between tokens are a byte or
// two; indentation and aligned "=" signs are passed sixteen bytes at a time.
inline std::size_t skip_ascii_spaces(const char* s, std::size_t pos, std::size_t size) {
  if (pos >= size || !is_ascii_space(s[pos])) return pos;
#if defined(__SSE2__)
  while (pos + 16 <= size) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + pos));
    const int other = _mm_movemask_epi8(ascii_space_lanes(chunk)) ^ 0xFFFF;
    if (other != 0)
      return pos + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(other)));
    pos += 16;
  }
#endif
  while (pos < size && is_ascii_space(s[pos])) ++pos;
  return pos;
}

}  // namespace citeforge

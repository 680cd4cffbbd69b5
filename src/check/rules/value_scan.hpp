// What the character rules (white space, non-ASCII characters, TeX specials,
// XML/HTML character references) share when they scan raw field values: which
// parts of a value are text, which fields are TeX, and when a character is
// escaped by a backslash.
//
// The rules look at the text inside a value's braces or quotes. Abbreviation
// names, bare numbers and comments between the pieces of a concatenated value
// are syntax, where an edit could change a name or end a comment early.
#pragma once

#include <cstddef>
#include <string_view>

#include "io/bib_parser.hpp"

namespace citeforge::check {

// Whether special characters in the field need a backslash: every field except
// url, doi, eprint and file (ASCII case ignored), which are read verbatim.
[[nodiscard]] bool is_tex_field(std::string_view name);

// Whether the characters right before `pos` in `text` end in an odd number of
// backslashes: "\&" escapes the "&", "\\&" does not.
[[nodiscard]] bool is_escaped(std::string_view text, std::size_t pos);

// One braced or quoted piece of a value: the text between its delimiters,
// the source offset of that text, and the opening delimiter ('{' or '"').
struct DelimitedPiece {
  std::string_view text;
  std::size_t start = 0;
  char delimiter = '{';
};

// Whether `piece` of a value in `source` is braced or quoted rather than a
// bare number or an abbreviation name. A bare number sits right after "=",
// "#" or white space, never after a delimiter, so the byte before the piece's
// text tells the kinds apart.
[[nodiscard]] inline bool is_delimited(std::string_view source, const ValuePiece& piece) {
  if (!piece.is_literal()) return false;
  const auto start = static_cast<std::size_t>(piece.text().data() - source.data());
  return start > 0 && (source[start - 1] == '{' || source[start - 1] == '"');
}

// Calls `visit(const DelimitedPiece&)` for each braced or quoted piece of
// `field`, in order. `source` is the text the field points into.
template <class Visit>
void for_each_delimited_piece(std::string_view source, const RawField& field, Visit&& visit) {
  for (const ValuePiece& piece : field.pieces()) {
    if (!is_delimited(source, piece)) continue;
    const auto start = static_cast<std::size_t>(piece.text().data() - source.data());
    visit(DelimitedPiece{piece.text(), start, source[start - 1]});
  }
}

// Whether the bytes of `text` are all ASCII; word-at-a-time.
[[nodiscard]] bool is_ascii_text(std::string_view text);

}  // namespace citeforge::check

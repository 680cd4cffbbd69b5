// The BibTeX/BibLaTeX parser: a zero-copy reader producing the raw
// bibliography (entries with exact byte spans into the source text), and the
// resolved view with @string abbreviations expanded.
//
// Only regular entries are entries. @string, @preamble and @comment blocks,
// comments, the directive block and blank lines are text between entries that
// consumers copy through untouched.
//
// Grammar accepted (the reading is as lenient as BibTeX and biber together):
// - Between entries anything goes. "%" starts a comment that runs to the end
//   of the line, so "%@article{k,}" is not an entry (biber reads it so;
//   BibTeX would see an entry). An "@" starts a command only when it is
//   followed (white space allowed) by a name and an opening "{" or "("; any
//   other "@", such as one in an e-mail address, is plain text.
// - @comment with a balanced body is skipped; without one (the bare word, or
//   a body that never closes) the word alone is skipped, as BibTeX does.
// - @preamble holds one value; @string holds one or more definitions
//   `name = value` separated by commas.
// - Any other name opens an entry: the type as written, then the key (every
//   byte up to white space, "," or the closing delimiter; possibly empty),
//   then fields `name = value` separated by commas, a trailing comma allowed.
//   Either "}" or ")" closes a command, whichever opened it (as biber reads
//   it); an @string may define nothing.
// - Inside a command, "%" starts a comment that runs to the end of the line
//   wherever white space may stand between tokens.
// - A value is one or more pieces joined by "#": "{...}" with nested braces,
//   "..." in which braces nest and a quote inside braces does not end it, a
//   bare token starting with a digit (literal text, e.g. 2020 or 12-23), or a
//   bare name (an abbreviation). Braces count whether or not a backslash
//   precedes them, as in BibTeX: "\{" opens a group.
// - Names (types, fields, abbreviations) are runs of bytes other than white
//   space, control characters and  " # % ' ( ) , = @ { }.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.hpp"
#include "base/utils.hpp"

namespace citeforge {

// A half-open byte range [start, end) of the source text. Sources are limited
// to 4 GiB so that the raw bibliography stays compact.
struct Span {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  [[nodiscard]] constexpr std::size_t size() const { return end - start; }
  [[nodiscard]] constexpr bool empty() const { return start == end; }
  friend bool operator==(const Span&, const Span&) = default;
};

// The largest source text the parser accepts, in bytes.
inline constexpr std::size_t kMaxSourceSize = 0xFFFF'FFFFu;

enum class PieceKind : std::uint8_t { Literal, Abbreviation };

// One piece of a field value. `text()` points into the source: for a braced
// or quoted literal the text between the delimiters, for a bare number its
// digits, for an abbreviation its name. A large file has a million of these,
// hence the pointer and 32-bit size instead of a view.
struct ValuePiece {
  const char* data = nullptr;
  std::uint32_t size = 0;
  PieceKind kind = PieceKind::Literal;

  ValuePiece() = default;
  ValuePiece(std::string_view text, PieceKind piece_kind)
      : data(text.data()), size(static_cast<std::uint32_t>(text.size())), kind(piece_kind) {}
  [[nodiscard]] std::string_view text() const { return {data, size}; }
  [[nodiscard]] bool is_literal() const { return kind == PieceKind::Literal; }
};

// A field laid out to take 40 bytes: a large file has a million of them.
struct RawField {
  std::string_view name;  // as written
  // The whole value as written: outer braces or quotes and "#" concatenations
  // included (with any white space or comments between the pieces), no white
  // space before or after.
  Span value_span;
  const ValuePiece* piece_data = nullptr;  // see pieces()
  std::uint32_t piece_count = 0;
  std::uint32_t name_start = 0;

  [[nodiscard]] Span name_span() const {
    return {name_start, name_start + static_cast<std::uint32_t>(name.size())};
  }
  [[nodiscard]] std::span<const ValuePiece> pieces() const { return {piece_data, piece_count}; }
};

// A bit standing for a field name, the same for any ASCII case of it. The
// names of an entry's fields fold into 64 such bits, so that looking for a
// field the entry does not have, the usual outcome, reads none of its fields.
[[nodiscard]] inline std::uint64_t field_name_bit(std::string_view name) {
  if (name.empty()) return 1;
  const unsigned first = kAsciiLower[static_cast<unsigned char>(name.front())];
  const unsigned last = kAsciiLower[static_cast<unsigned char>(name.back())];
  return std::uint64_t{1} << ((name.size() * 7 + first * 3 + last) & 63);
}

struct RawEntry {
  // From the "@" through the closing "}" or ")": the text after the entry
  // starts at span.end.
  Span span;
  std::string_view kind;  // type name as written, e.g. "Article"
  Span kind_span;
  std::string_view key;  // as written; may be empty (then key_span is empty too)
  Span key_span;
  std::span<const RawField> fields;
  // The `field_name_bit`s of the fields' names; every bit when not known (an
  // entry put together by hand), which only makes looking up slower.
  std::uint64_t field_name_bits = ~std::uint64_t{0};

  // Whether the entry may have a field called `name` (in any ASCII case):
  // false means it surely has none.
  [[nodiscard]] bool may_have_field(std::string_view name) const {
    return (field_name_bits & field_name_bit(name)) != 0;
  }
};

// An @string definition (name as written). One @string command may hold
// several definitions; they share the command's span.
struct RawStringDef {
  Span span;  // "@" through the closing delimiter
  std::string_view name;
  Span name_span;
  Span value_span;
  const ValuePiece* piece_data = nullptr;  // see pieces()
  std::uint32_t piece_count = 0;

  [[nodiscard]] std::span<const ValuePiece> pieces() const { return {piece_data, piece_count}; }
};

// The parsed text. Views and spans point into the source text, which must
// outlive it; the field and piece arrays live in the storage vectors, so the
// value can be moved but not copied.
struct RawBibliography {
  std::vector<RawEntry> entries;
  std::vector<RawStringDef> strings;
  std::vector<RawField> field_storage;
  std::vector<ValuePiece> piece_storage;

  RawBibliography() = default;
  RawBibliography(RawBibliography&&) noexcept = default;
  RawBibliography& operator=(RawBibliography&&) noexcept = default;
  RawBibliography(const RawBibliography&) = delete;
  RawBibliography& operator=(const RawBibliography&) = delete;
};

// The span of `part`, a view into `source`.
[[nodiscard]] inline Span span_in(std::string_view source, std::string_view part) {
  const auto start = static_cast<std::uint32_t>(part.data() - source.data());
  return {start, static_cast<std::uint32_t>(start + part.size())};
}

// The text of a value without expansion: the pieces' texts concatenated, each
// literal without its delimiters and each abbreviation as its name. So
// {Hello} # " " # world gives "Hello world".
[[nodiscard]] std::string value_text(std::span<const ValuePiece> pieces);

// A parse error: message as listed below and the byte range of the offending
// text. The command reports it as "{message}: {start}-{end}".
//   "unexpected end of file", "unexpected {token}", "expected {token}",
//   "malformed command", "unknown abbreviation {name}", "duplicate key {key}"
// where {token} is identifier, opening brace, closing brace, comma, double
// quote, equals or decimal point ("(" and ")" count as braces). The ranges:
// an unterminated value runs from its opening delimiter to the end of the
// text, any other end of file inside a command from its "@" to the end; an
// unexpected or missing token covers the character found instead; an @string
// whose body begins with neither a name nor the closing delimiter is a
// malformed command from its "@" through that character.
struct ParseError {
  std::string message;
  Span span;
};
[[nodiscard]] Error to_error(const ParseError& error);

// Parses a whole .bib text (any bytes; spans fall on character boundaries of
// UTF-8 text). Texts longer than `kMaxSourceSize` are refused. Never fails on
// text between entries.
[[nodiscard]] std::expected<RawBibliography, ParseError> parse_bibliography(std::string_view text);
// `parse_bibliography` into `out`, whose storage is emptied and reused, so
// that parsing again needs no fresh memory. On an error `out` holds part of
// the text.
[[nodiscard]] std::expected<void, ParseError> parse_bibliography_into(std::string_view text,
                                                                      RawBibliography& out);
// `parse_bibliography` with the error turned into an `Error`.
[[nodiscard]] Result<RawBibliography> parse_raw(std::string_view text);

// A field of the resolved view: name as written, value with abbreviations
// expanded and pieces concatenated (white space kept as written).
struct ResolvedField {
  std::string_view name;
  std::string value;
};

struct ResolvedEntry {
  const RawEntry* raw = nullptr;  // points into the raw bibliography
  std::vector<ResolvedField> fields;
  // The value of the first field named `name` (ASCII case ignored).
  [[nodiscard]] std::optional<std::string_view> field(std::string_view name) const;
};

struct ResolvedBibliography {
  std::vector<ResolvedEntry> entries;
};

// Expands abbreviations in source order: an entry or @string sees the
// @string definitions before it (a later definition of the same name wins
// from there on), plus the month macros jan ... dec, which expand to the
// English month names "January" ... "December" unless redefined. Names are
// compared ignoring ASCII case. Fails on an undefined abbreviation ("unknown
// abbreviation {name}", range of the name) and on a key used a second time,
// compared exactly ("duplicate key {key}", range of the second entry); entries
// without a key are never duplicates. `raw` must outlive the result.
[[nodiscard]] std::expected<ResolvedBibliography, ParseError> resolve_bibliography(
    std::string_view text, const RawBibliography& raw);
[[nodiscard]] Result<ResolvedBibliography> resolve(std::string_view text,
                                                   const RawBibliography& raw);

}  // namespace citeforge

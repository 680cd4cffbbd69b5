// The BibTeX/BibLaTeX parser: a zero-copy reader producing the raw
// bibliography (entries with exact byte spans into the source text), and the
// resolved view with @string abbreviations expanded.
//
// Only regular entries are entries. @string, @preamble and @comment blocks,
// comments, the directive block and blank lines are text between entries that
// consumers copy through untouched.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "error.hpp"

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

enum class PieceKind : std::uint8_t { Literal, Abbreviation };

// One piece of a field value. `text` points into the source: for a braced or
// quoted literal the text between the delimiters, for a bare number its
// digits, for an abbreviation its name.
struct ValuePiece {
  std::string_view text;
  PieceKind kind = PieceKind::Literal;
  [[nodiscard]] bool is_literal() const { return kind == PieceKind::Literal; }
};

struct RawField {
  std::string_view name;  // as written
  Span name_span;
  // The whole value as written: outer braces or quotes and "#" concatenations
  // included, no white space before or after.
  Span value_span;
  std::span<const ValuePiece> pieces;
};

struct RawEntry {
  // From the "@" through the closing "}" or ")": the text after the entry
  // starts at span.end.
  Span span;
  std::string_view kind;  // type name as written, e.g. "Article"
  Span kind_span;
  std::string_view key;   // as written; may be empty
  Span key_span;
  std::span<const RawField> fields;
};

// An @string definition (name as written).
struct RawStringDef {
  Span span;  // "@" through the closing delimiter
  std::string_view name;
  Span name_span;
  Span value_span;
  std::span<const ValuePiece> pieces;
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

// A parse error: message as listed below and the byte range of the offending
// text. The command reports it as "{message}: {start}-{end}".
//   "unexpected end of file", "unexpected {token}", "expected {token}",
//   "malformed command", "unknown abbreviation {name}", "duplicate key {key}"
// where {token} is identifier, opening brace, closing brace, comma, double
// quote, equals or decimal point.
struct ParseError {
  std::string message;
  Span span;
};
[[nodiscard]] Error to_error(const ParseError& error);

[[nodiscard]] std::expected<RawBibliography, ParseError> parse_bibliography(std::string_view text);
// `parse_bibliography` with the error turned into an `Error`.
[[nodiscard]] Result<RawBibliography> parse_raw(std::string_view text);

// A field of the resolved view: name as written, value with abbreviations
// expanded and pieces concatenated.
struct ResolvedField {
  std::string_view name;
  std::string value;
};

struct ResolvedEntry {
  const RawEntry* raw = nullptr;
  std::vector<ResolvedField> fields;
  // The value of the first field named `name` (ASCII case ignored).
  [[nodiscard]] std::optional<std::string_view> field(std::string_view name) const;
};

struct ResolvedBibliography {
  std::vector<ResolvedEntry> entries;
};

// Expands abbreviations (@string definitions seen so far, plus the month
// macros jan ... dec) and rejects a key used twice ("duplicate key {key}",
// range of the second entry) or an undefined abbreviation.
[[nodiscard]] std::expected<ResolvedBibliography, ParseError> resolve_bibliography(
    std::string_view text, const RawBibliography& raw);
[[nodiscard]] Result<ResolvedBibliography> resolve(std::string_view text, const RawBibliography& raw);

}  // namespace citeforge

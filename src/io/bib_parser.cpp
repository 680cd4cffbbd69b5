#include "io/bib_parser.hpp"

#include <fmt/format.h>

#include <array>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "base/page_memory.hpp"
#include "base/utils.hpp"
#include "model/months.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace citeforge {

namespace {

// Byte classes, looked up in one table so the hot loops test one byte each.
enum : std::uint8_t { kSpace = 1, kName = 2, kDigit = 4 };

constexpr std::array<std::uint8_t, 256> make_classes() {
  std::array<std::uint8_t, 256> table{};
  for (int c = 0; c < 256; ++c) {
    std::uint8_t bits = 0;
    const bool space = c == ' ' || (c >= '\t' && c <= '\r');
    if (space) bits |= kSpace;
    if (c >= '0' && c <= '9') bits |= kDigit;
    // Names take every byte BibTeX allows in an identifier but "@" (so that
    // "@@misc{" still opens a misc entry); bytes of non-ASCII characters are
    // included so that a name never splits a character.
    constexpr std::string_view kNotName = "\"#%'(),=@{}";
    if (!space && c > 0x20 && c != 0x7F && kNotName.find(static_cast<char>(c)) == kNotName.npos) {
      bits |= kName;
    }
    table[static_cast<std::size_t>(c)] = bits;
  }
  return table;
}
constexpr std::array<std::uint8_t, 256> kClasses = make_classes();

inline bool has_class(char c, std::uint8_t bits) {
  return (kClasses[static_cast<unsigned char>(c)] & bits) != 0;
}

// Either closing delimiter ends a command, whichever opened it: biber reads
// @misc(k, a = 1} as an entry, and a stray mismatch should not reject a file.
inline bool is_closer(char c) { return c == '}' || c == ')'; }

// Length of the UTF-8 character whose first byte is `c` (1 for a stray byte).
std::size_t char_length(char c) {
  const auto b = static_cast<unsigned char>(c);
  if (b >= 0xF0) return 4;
  if (b >= 0xE0) return 3;
  if (b >= 0xC0) return 2;
  return 1;
}

struct TokenCounts {
  std::size_t at = 0;
  std::size_t equals = 0;
  std::size_t hash = 0;
};

// Counts "@", "=" and "#" in one pass. SSE2 keeps sixteen byte-wide counters
// per character and folds them into the totals before they can overflow.
TokenCounts count_tokens(const char* s, std::size_t size) {
  TokenCounts counts;
  std::size_t pos = 0;
#if defined(__SSE2__)
  const __m128i at = _mm_set1_epi8('@');
  const __m128i equals = _mm_set1_epi8('=');
  const __m128i hash = _mm_set1_epi8('#');
  const __m128i zero = _mm_setzero_si128();
  const auto total = [&](__m128i lanes) {
    const __m128i sums = _mm_sad_epu8(lanes, zero);
    return static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
           static_cast<std::size_t>(_mm_extract_epi16(sums, 4));
  };
  while (pos + 16 <= size) {
    __m128i at_lanes = zero;
    __m128i equals_lanes = zero;
    __m128i hash_lanes = zero;
    for (int round = 0; round < 255 && pos + 16 <= size; ++round, pos += 16) {
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + pos));
      // A match is -1 in its lane, so subtracting counts it.
      at_lanes = _mm_sub_epi8(at_lanes, _mm_cmpeq_epi8(chunk, at));
      equals_lanes = _mm_sub_epi8(equals_lanes, _mm_cmpeq_epi8(chunk, equals));
      hash_lanes = _mm_sub_epi8(hash_lanes, _mm_cmpeq_epi8(chunk, hash));
    }
    counts.at += total(at_lanes);
    counts.equals += total(equals_lanes);
    counts.hash += total(hash_lanes);
  }
#endif
  for (; pos < size; ++pos) {
    counts.at += s[pos] == '@';
    counts.equals += s[pos] == '=';
    counts.hash += s[pos] == '#';
  }
  return counts;
}

// The capacity of a storage vector as bytes, for the page helpers.
template <class T>
std::span<const std::byte> capacity_bytes(const std::vector<T>& v) {
  return {reinterpret_cast<const std::byte*>(v.data()), v.capacity() * sizeof(T)};
}

const char* token_name(char c) {
  switch (c) {
    case '{':
    case '(':
      return "opening brace";
    case '}':
    case ')':
      return "closing brace";
    case ',':
      return "comma";
    case '"':
      return "double quote";
    case '=':
      return "equals";
    case '.':
      return "decimal point";
    default:
      return nullptr;
  }
}

class Parser {
 public:
  // `keep_memory`: `out`'s storage is being reused, so what the vectors
  // overshoot is not given back.
  Parser(std::string_view text, RawBibliography& out, bool keep_memory = false)
      : s_(text.data()), n_(text.size()), out_(out), keep_memory_(keep_memory) {}

  // Parses the whole text into `out_`.
  std::optional<ParseError> run() {
    reserve_storage();
    std::size_t pos = 0;
    while (pos < n_) {
      // Between commands "%" comments out the rest of the line, so that an
      // entry commented out line by line stays text, as biber reads it.
      pos = find_any_of3(s_, pos, n_, '@', '%', '%');
      if (pos >= n_) break;
      if (s_[pos] == '%') {
        pos = line_end(pos);
        continue;
      }
      std::size_t next = pos + 1;
      if (auto error = command(pos, next)) return error;
      pos = next;
    }
    finish();
    return std::nullopt;
  }

 private:
  Span span(std::size_t start, std::size_t end) const {
    return {static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end)};
  }
  std::string_view view(std::size_t start, std::size_t end) const {
    return {s_ + start, end - start};
  }

  ParseError error_at(std::string message, std::size_t pos) const {
    const std::size_t end = pos < n_ ? std::min(n_, pos + char_length(s_[pos])) : n_;
    return {std::move(message), span(pos, end)};
  }
  ParseError end_of_file(std::size_t from) const {
    return {"unexpected end of file", span(from, n_)};
  }
  // The token at `pos` where something else was needed: named when it is one
  // of the punctuation tokens, otherwise reported as the missing `wanted`.
  ParseError wrong_token(std::size_t pos, const char* wanted) const {
    if (const char* name = token_name(s_[pos])) {
      return error_at(fmt::format("unexpected {}", name), pos);
    }
    return error_at(fmt::format("expected {}", wanted), pos);
  }

  void skip_spaces(std::size_t& pos) const { pos = skip_ascii_spaces(s_, pos, n_); }
  // White space and "%" line comments between the tokens of a command.
  void skip_filler(std::size_t& pos) const {
    for (;;) {
      skip_spaces(pos);
      if (pos >= n_ || s_[pos] != '%') return;
      pos = line_end(pos);
    }
  }
  // One past the "\n" ending the line at `pos`, or the end of the text.
  std::size_t line_end(std::size_t pos) const {
    const void* nl = std::memchr(s_ + pos, '\n', n_ - pos);
    return nl == nullptr ? n_ : static_cast<std::size_t>(static_cast<const char*>(nl) - s_) + 1;
  }
  std::size_t scan_name(std::size_t pos) const {
    while (pos < n_ && has_class(s_[pos], kName)) ++pos;
    return pos;
  }

  // The "@" at `at`: a command, or plain text. On return `next` is where the
  // search for the next "@" resumes.
  std::optional<ParseError> command(std::size_t at, std::size_t& next) {
    std::size_t pos = at + 1;
    skip_spaces(pos);
    const std::size_t name_start = pos;
    pos = scan_name(pos);
    const std::size_t name_end = pos;
    if (name_end == name_start) return std::nullopt;
    skip_spaces(pos);
    if (pos >= n_ || (s_[pos] != '{' && s_[pos] != '(')) return std::nullopt;
    const std::string_view name = view(name_start, name_end);
    const char close = s_[pos] == '{' ? '}' : ')';
    if (equals_ignore_ascii_case(name, "comment")) {
      // A body that never closes leaves only the word skipped, so that an
      // unbalanced comment cannot hide the rest of the file.
      if (const auto end = balanced_end(pos, s_[pos], close)) next = *end;
      return std::nullopt;
    }
    if (equals_ignore_ascii_case(name, "string")) return string_command(at, pos + 1, next);
    if (equals_ignore_ascii_case(name, "preamble")) return preamble_command(at, pos + 1, next);
    return entry(at, name_start, name_end, pos + 1, close, next);
  }

  // One past the delimiter closing the one at `open`, counting only that
  // kind of delimiter; nothing if the text ends first.
  std::optional<std::size_t> balanced_end(std::size_t open, char opening, char closing) const {
    std::size_t depth = 0;
    std::size_t pos = open;
    for (;;) {
      pos = find_any_of3(s_, pos, n_, opening, closing, closing);
      if (pos >= n_) return std::nullopt;
      if (s_[pos] == opening) {
        ++depth;
      } else if (--depth == 0) {
        return pos + 1;
      }
      ++pos;
    }
  }

  std::optional<ParseError> entry(std::size_t at, std::size_t kind_start, std::size_t kind_end,
                                  std::size_t pos, char close, std::size_t& next) {
    const std::size_t field_begin = out_.field_storage.size();
    skip_spaces(pos);
    const std::size_t key_start = pos;
    while (pos < n_ && s_[pos] != ',' && s_[pos] != close && !has_class(s_[pos], kSpace)) ++pos;
    const std::size_t key_end = pos;
    skip_filler(pos);
    if (pos >= n_) return end_of_file(at);
    if (!is_closer(s_[pos])) {
      if (s_[pos] != ',') return wrong_token(pos, "comma");
      for (;;) {
        ++pos;  // past the comma
        skip_filler(pos);
        if (pos >= n_) return end_of_file(at);
        if (is_closer(s_[pos])) break;  // trailing comma
        if (auto error = field(at, pos)) return error;
        if (pos >= n_) return end_of_file(at);
        if (is_closer(s_[pos])) break;
        if (s_[pos] != ',') return wrong_token(pos, "comma");
      }
    }
    next = pos + 1;
    if (out_.entries.size() == out_.entries.capacity()) mapper_.stop();  // about to move
    RawEntry& e = out_.entries.emplace_back();
    e.span = span(at, next);
    e.kind = view(kind_start, kind_end);
    e.kind_span = span(kind_start, kind_end);
    e.key = view(key_start, key_end);
    e.key_span = span(key_start, key_end);
    e.fields = std::span<const RawField>(out_.field_storage).subspan(field_begin);
    e.field_name_bits = 0;
    for (const RawField& f : e.fields) e.field_name_bits |= field_name_bit(f.name);
    return std::nullopt;
  }

  // What `name = value` holds: the name's range, the value's span, and its
  // pieces, which are the tail of the piece storage from `piece_begin`.
  struct Assignment {
    std::size_t name_start = 0;
    std::size_t name_end = 0;
    Span value;
    std::size_t piece_begin = 0;

    [[nodiscard]] std::uint32_t piece_count(const std::vector<ValuePiece>& storage) const {
      return static_cast<std::uint32_t>(storage.size() - piece_begin);
    }
  };

  // `name = value` with the name at `pos`; leaves `pos` on the first token
  // after the value.
  std::optional<ParseError> assignment(std::size_t at, std::size_t& pos, Assignment& out) {
    out.name_start = pos;
    pos = scan_name(pos);
    out.name_end = pos;
    skip_filler(pos);
    if (pos >= n_) return end_of_file(at);
    if (s_[pos] != '=') return wrong_token(pos, "equals");
    ++pos;
    out.piece_begin = out_.piece_storage.size();
    return value(at, pos, out.value, true);
  }

  // A field at `pos`; leaves `pos` on the first token after its value.
  std::optional<ParseError> field(std::size_t at, std::size_t& pos) {
    if (!has_class(s_[pos], kName)) return wrong_token(pos, "identifier");
    Assignment a;
    if (auto error = assignment(at, pos, a)) return error;
    make_room(out_.field_storage, [this](const RawField* from, const RawField* to) {
      for (RawEntry& e : out_.entries) e.fields = moved(e.fields, from, to);
    });
    RawField& f = out_.field_storage.emplace_back();
    f.name = view(a.name_start, a.name_end);
    f.name_start = static_cast<std::uint32_t>(a.name_start);
    f.value_span = a.value;
    f.piece_data = out_.piece_storage.data() + a.piece_begin;
    f.piece_count = a.piece_count(out_.piece_storage);
    return std::nullopt;
  }

  // A value starting after white space at `pos`: pieces joined by "#",
  // appended to the piece storage when `keep`. Leaves `pos` on the first
  // token after it.
  std::optional<ParseError> value(std::size_t at, std::size_t& pos, Span& value_span, bool keep) {
    skip_filler(pos);
    const std::size_t start = pos;
    std::size_t end = pos;
    for (;;) {
      if (pos >= n_) return end_of_file(at);
      const char c = s_[pos];
      ValuePiece piece;
      if (c == '{') {
        if (auto error = braced(pos, piece)) return error;
      } else if (c == '"') {
        if (auto error = quoted(pos, piece)) return error;
      } else if (has_class(c, kName)) {
        const std::size_t token_end = scan_name(pos);
        piece = {view(pos, token_end),
                 has_class(c, kDigit) ? PieceKind::Literal : PieceKind::Abbreviation};
        pos = token_end;
      } else {
        return wrong_token(pos, "identifier");
      }
      if (keep) {
        make_room(out_.piece_storage, [this](const ValuePiece* from, const ValuePiece* to) {
          rebase_pieces(from, to);
        });
        out_.piece_storage.push_back(piece);
      }
      end = pos;
      skip_filler(pos);
      if (pos >= n_ || s_[pos] != '#') break;
      ++pos;
      skip_filler(pos);
    }
    value_span = span(start, end);
    return std::nullopt;
  }

  std::optional<ParseError> braced(std::size_t& pos, ValuePiece& piece) {
    const std::size_t open = pos;
    std::size_t depth = 1;
    std::size_t at = pos + 1;
    for (;;) {
      at = find_any_of3(s_, at, n_, '{', '}', '}');
      if (at >= n_) return end_of_file(open);
      if (s_[at] == '{') {
        ++depth;
      } else if (--depth == 0) {
        break;
      }
      ++at;
    }
    piece = {view(open + 1, at), PieceKind::Literal};
    pos = at + 1;
    return std::nullopt;
  }

  // A quote ends the value only outside braces, so "a {"} b" is one value.
  std::optional<ParseError> quoted(std::size_t& pos, ValuePiece& piece) {
    const std::size_t open = pos;
    std::size_t depth = 0;
    std::size_t at = pos + 1;
    for (;;) {
      at = find_any_of3(s_, at, n_, '{', '}', '"');
      if (at >= n_) return end_of_file(open);
      const char c = s_[at];
      if (c == '{') {
        ++depth;
      } else if (c == '}') {
        if (depth == 0) return error_at("unexpected closing brace", at);
        --depth;
      } else if (depth == 0) {
        break;
      }
      ++at;
    }
    piece = {view(open + 1, at), PieceKind::Literal};
    pos = at + 1;
    return std::nullopt;
  }

  std::optional<ParseError> string_command(std::size_t at, std::size_t pos, std::size_t& next) {
    const auto first_def = out_.strings.size();
    skip_filler(pos);
    if (pos >= n_) return end_of_file(at);
    if (is_closer(s_[pos])) {  // defines nothing, which biber accepts
      next = pos + 1;
      return std::nullopt;
    }
    if (!has_class(s_[pos], kName)) {
      return ParseError{"malformed command", span(at, std::min(n_, pos + char_length(s_[pos])))};
    }
    for (;;) {
      Assignment a;
      if (auto error = assignment(at, pos, a)) return error;
      RawStringDef& def = out_.strings.emplace_back();
      def.name = view(a.name_start, a.name_end);
      def.name_span = span(a.name_start, a.name_end);
      def.value_span = a.value;
      def.piece_data = out_.piece_storage.data() + a.piece_begin;
      def.piece_count = a.piece_count(out_.piece_storage);
      if (pos >= n_) return end_of_file(at);
      if (is_closer(s_[pos])) break;
      if (s_[pos] != ',') return wrong_token(pos, "comma");
      ++pos;
      skip_filler(pos);
      if (pos >= n_) return end_of_file(at);
      if (is_closer(s_[pos])) break;
      if (!has_class(s_[pos], kName)) return wrong_token(pos, "identifier");
    }
    next = pos + 1;
    for (auto i = first_def; i < out_.strings.size(); ++i) out_.strings[i].span = span(at, next);
    return std::nullopt;
  }

  std::optional<ParseError> preamble_command(std::size_t at, std::size_t pos, std::size_t& next) {
    skip_filler(pos);
    if (pos >= n_) return end_of_file(at);
    if (!is_closer(s_[pos])) {
      // The preamble's value is not kept: consumers copy the command as text.
      Span value;
      if (auto error = this->value(at, pos, value, false)) return error;
      if (pos >= n_) return end_of_file(at);
      if (!is_closer(s_[pos])) return wrong_token(pos, "closing brace");
    }
    next = pos + 1;
    return std::nullopt;
  }

  // Reserves the storage vectors from counts of the tokens every command,
  // field and further piece needs ("@", "=", "#"), so that a typical file
  // never grows them. "=" in comments and values inflates the counts, so they
  // are capped by what a dense but plausible file holds.
  void reserve_storage() {
    const TokenCounts counts = count_tokens(s_, n_);
    out_.entries.reserve(std::min(counts.at, n_ / 64));
    out_.field_storage.reserve(std::min(counts.equals, n_ / 32));
    out_.piece_storage.reserve(std::min(counts.equals + counts.hash, n_ / 32));
    std::vector<std::span<const std::byte>> buffers = {capacity_bytes(out_.entries),
                                                       capacity_bytes(out_.field_storage),
                                                       capacity_bytes(out_.piece_storage)};
    for (const std::span<const std::byte> buffer : buffers) {
      advise_huge_pages(buffer.data(), buffer.size());
    }
    // The storage of a big file is tens of megabytes of fresh memory; it is
    // mapped on another core while this one parses.
    mapper_.start(std::move(buffers));
  }

  template <class T>
  static std::span<const T> moved(std::span<const T> part, const T* from, const T* to) {
    return {to + (part.data() - from), part.size()};
  }

  // Points the fields and definitions at the piece storage's new buffer.
  void rebase_pieces(const ValuePiece* from, const ValuePiece* to) {
    for (RawField& f : out_.field_storage) f.piece_data = to + (f.piece_data - from);
    for (RawStringDef& d : out_.strings) d.piece_data = to + (d.piece_data - from);
  }

  // Grows a full storage vector by hand, so that the spans already pointing
  // into it can be moved along (`rebase(old data, new data)`) before the old
  // buffer goes away.
  template <class T, class Rebase>
  void make_room(std::vector<T>& v, Rebase rebase) {
    if (v.size() < v.capacity()) return;
    mapper_.stop();
    std::vector<T> bigger;
    bigger.reserve(std::max<std::size_t>(64, v.capacity() * 2));
    advise_huge_pages(bigger.data(), bigger.capacity() * sizeof(T));
    bigger.insert(bigger.end(), v.begin(), v.end());
    rebase(v.data(), bigger.data());
    v = std::move(bigger);
  }

  // Gives back what the vectors overshot by more than a quarter.
  void finish() {
    mapper_.stop();
    if (keep_memory_) return;
    shrink(out_.field_storage, [this](const RawField* from, const RawField* to) {
      for (RawEntry& e : out_.entries) e.fields = moved(e.fields, from, to);
    });
    shrink(out_.piece_storage,
           [this](const ValuePiece* from, const ValuePiece* to) { rebase_pieces(from, to); });
    const auto nothing = [](const auto*, const auto*) {};
    shrink(out_.entries, nothing);
    shrink(out_.strings, nothing);
  }

  template <class T, class Rebase>
  static void shrink(std::vector<T>& v, Rebase rebase) {
    if (v.capacity() - v.size() <= v.size() / 4 || v.capacity() <= 64) return;
    std::vector<T> fitted(v.begin(), v.end());
    rebase(v.data(), fitted.data());
    v = std::move(fitted);
  }

  const char* s_;
  std::size_t n_;
  RawBibliography& out_;
  bool keep_memory_;
  PageMapper mapper_;
};


// Abbreviations by lower-cased name.
class Macros {
 public:
  Macros() {
    for (std::size_t i = 0; i < kMonthMacros.size(); ++i) {
      table_.emplace(std::string(kMonthMacros[i]), std::string(kMonthNames[i]));
    }
  }

  // Appends the expansion of `pieces` to `out`, or fails on the first
  // undefined abbreviation.
  std::optional<ParseError> expand(std::string_view text, std::span<const ValuePiece> pieces,
                                   std::string& out) {
    for (const ValuePiece& piece : pieces) {
      if (piece.is_literal()) {
        out += piece.text();
        continue;
      }
      lower_ = ascii_lowercase(piece.text());
      const auto found = table_.find(lower_);
      if (found == table_.end()) {
        return ParseError{fmt::format("unknown abbreviation {}", piece.text()),
                          span_in(text, piece.text())};
      }
      out += found->second;
    }
    return std::nullopt;
  }

  void define(std::string_view name, std::string value) {
    table_.insert_or_assign(ascii_lowercase(name), std::move(value));
  }

 private:
  std::unordered_map<std::string, std::string> table_;
  std::string lower_;
};

}  // namespace

std::string value_text(std::span<const ValuePiece> pieces) {
  std::size_t size = 0;
  for (const ValuePiece& piece : pieces) size += piece.text().size();
  std::string text;
  text.reserve(size);
  for (const ValuePiece& piece : pieces) text += piece.text();
  return text;
}

Error to_error(const ParseError& error) {
  return make_error(fmt::format("{}: {}-{}", error.message, error.span.start, error.span.end));
}

namespace {

// Parses `text` into `out`, which is empty; see `Parser` for `keep_memory`.
std::expected<void, ParseError> parse_into(std::string_view text, RawBibliography& out,
                                           bool keep_memory) {
  if (text.size() > kMaxSourceSize) {
    return std::unexpected(ParseError{"text larger than 4 GiB cannot be parsed", Span{}});
  }
  Parser parser(text, out, keep_memory);
  if (auto error = parser.run()) return std::unexpected(std::move(*error));
  return {};
}

}  // namespace

std::expected<RawBibliography, ParseError> parse_bibliography(std::string_view text) {
  RawBibliography raw;
  if (auto parsed = parse_into(text, raw, false); !parsed) {
    return std::unexpected(std::move(parsed.error()));
  }
  return raw;
}

std::expected<void, ParseError> parse_bibliography_into(std::string_view text,
                                                        RawBibliography& out) {
  out.entries.clear();
  out.strings.clear();
  out.field_storage.clear();
  out.piece_storage.clear();
  return parse_into(text, out, true);
}

Result<RawBibliography> parse_raw(std::string_view text) {
  auto raw = parse_bibliography(text);
  if (!raw) return std::unexpected(to_error(raw.error()));
  return std::move(*raw);
}

std::optional<std::string_view> ResolvedEntry::field(std::string_view name) const {
  for (const ResolvedField& f : fields) {
    if (equals_ignore_ascii_case(f.name, name)) return f.value;
  }
  return std::nullopt;
}

std::expected<ResolvedBibliography, ParseError> resolve_bibliography(std::string_view text,
                                                                     const RawBibliography& raw) {
  Macros macros;
  ResolvedBibliography resolved;
  resolved.entries.reserve(raw.entries.size());
  std::unordered_set<std::string_view> keys;
  keys.reserve(raw.entries.size());

  // Definitions and entries are walked together in source order, so each
  // sees exactly the definitions written before it.
  std::size_t next_string = 0;
  const auto define_up_to = [&](std::uint32_t offset) -> std::optional<ParseError> {
    for (; next_string < raw.strings.size() && raw.strings[next_string].span.start < offset;
         ++next_string) {
      const RawStringDef& def = raw.strings[next_string];
      std::string value;
      if (auto error = macros.expand(text, def.pieces(), value)) return error;
      macros.define(def.name, std::move(value));
    }
    return std::nullopt;
  };

  for (const RawEntry& entry : raw.entries) {
    if (auto error = define_up_to(entry.span.start)) return std::unexpected(std::move(*error));
    if (!entry.key.empty() && !keys.insert(entry.key).second) {
      return std::unexpected(ParseError{fmt::format("duplicate key {}", entry.key), entry.span});
    }
    ResolvedEntry& out = resolved.entries.emplace_back();
    out.raw = &entry;
    out.fields.reserve(entry.fields.size());
    for (const RawField& field : entry.fields) {
      ResolvedField& f = out.fields.emplace_back();
      f.name = field.name;
      if (auto error = macros.expand(text, field.pieces(), f.value)) {
        return std::unexpected(std::move(*error));
      }
    }
  }
  // Definitions after the last entry are still checked for undefined names.
  if (auto error = define_up_to(kMaxSourceSize)) return std::unexpected(std::move(*error));
  return resolved;
}

Result<ResolvedBibliography> resolve(std::string_view text, const RawBibliography& raw) {
  auto resolved = resolve_bibliography(text, raw);
  if (!resolved) return std::unexpected(to_error(resolved.error()));
  return std::move(*resolved);
}

}  // namespace citeforge

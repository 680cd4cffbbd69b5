// BIB04 consecutive_whitespace: two or more blanks or ties in a row in a
// value. They are a typing slip or an artefact of copying from a PDF; TeX
// collapses blanks anyway, and doubled ties give a double space.
#include "check/rules/consecutive_whitespace.hpp"

#include <array>
#include <cstdint>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/utils.hpp"
#include "check/rules/rules.hpp"
#include "check/rules/utils.hpp"
#include "check/rules/value_scan.hpp"

namespace citeforge::check {
namespace {

// A run [start, end) of `text` worth collapsing and its single replacement.
struct Run {
  std::size_t start = 0;
  std::size_t end = 0;
  std::string_view replacement;
};

#if defined(__SSE2__)
// Lanes of `chunk` holding white space, or a tie when `ties` is set.
inline __m128i run_lanes(__m128i chunk, bool ties) {
  const __m128i lanes = ascii_space_lanes(chunk);
  return ties ? _mm_or_si128(lanes, _mm_cmpeq_epi8(chunk, _mm_set1_epi8('~'))) : lanes;
}
#endif

// The first offset at or after `pos` where two run characters follow each
// other, or where fewer than seventeen bytes are left: values are mostly
// text with single blanks, which this passes sixteen bytes at a time.
std::size_t skip_to_pair(std::string_view text, std::size_t pos, bool ties) {
#if defined(__SSE2__)
  while (pos + 17 <= text.size()) {
    const char* p = text.data() + pos;
    const __m128i here = run_lanes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), ties);
    const __m128i next = run_lanes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1)), ties);
    const int mask = _mm_movemask_epi8(_mm_and_si128(here, next));
    if (mask != 0)
      return pos + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    pos += 16;
  }
#else
  (void)ties;
#endif
  return pos;
}

// Calls `visit(const Run&)` for every run of at least two white-space
// characters, and of ties when `ties` is set, that has a replacement.
template <class Visit>
void for_each_run(std::string_view text, bool ties, Visit&& visit) {
  // Every value byte passes through here, so the test is one table lookup:
  // bit 0 marks white space, bit 1 the tie.
  static constexpr auto kClass = [] {
    std::array<unsigned char, 256> table{};
    for (char c : {' ', '\t', '\n', '\v', '\f', '\r'}) table[static_cast<unsigned char>(c)] = 1;
    table['~'] = 2;
    return table;
  }();
  const unsigned char mask = ties ? 3 : 1;
  const auto in_run = [mask](char c) {
    return (kClass[static_cast<unsigned char>(c)] & mask) != 0;
  };
  std::size_t pos = 0;
  while (pos < text.size()) {
    // The first pair at or after `pos` starts a run: the byte before `pos` is
    // never in one. Long stretches are passed sixteen bytes at a time, the
    // last few bytes (all of most values) one at a time.
    pos = skip_to_pair(text, pos, ties);
    while (pos + 1 < text.size() && !(in_run(text[pos]) && in_run(text[pos + 1]))) ++pos;
    if (pos + 1 >= text.size()) break;
    Run run{pos, pos, " "};
    while (run.end < text.size() && in_run(text[run.end])) ++run.end;
    pos = run.end;
    // "\ " and "\~" are commands; the run proper begins after them.
    if (is_escaped(text, run.start)) ++run.start;
    if (run.end - run.start < 2) continue;
    const std::string_view chars = text.substr(run.start, run.end - run.start);
    if (chars.find('\n') != std::string_view::npos) continue;
    if (chars.find_first_not_of('~') == std::string_view::npos) run.replacement = "~";
    visit(run);
  }
}

}  // namespace

std::string collapse_whitespace(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;
  for_each_run(text, true, [&](const Run& run) {
    out.append(text.substr(copied, run.start - copied));
    out.append(run.replacement);
    copied = run.end;
  });
  out.append(text.substr(copied));
  return out;
}

void consecutive_whitespace(CheckContext& ctx, const RawEntry& entry) {
  for (const RawField& field : entry.fields) {
    // The white space after a value, up to its "," or the end of the entry,
    // belongs to the field too.
    std::size_t end = field.value_span.end;
    while (end < entry.span.end && is_ascii_space(ctx.source[end])) ++end;
    const std::string_view text =
        ctx.source.substr(field.value_span.start, end - field.value_span.start);
    // In url, doi, eprint and file a "~" is a plain character ("~user").
    const bool ties = is_tex_field(field.name);
    const std::span<const ValuePiece> pieces = field.pieces();
    std::size_t next_piece = 0;  // runs come in text order, and so do pieces
    for_each_run(text, ties, [&](const Run& run) {
      const std::size_t start = field.value_span.start + run.start;
      const std::size_t stop = field.value_span.start + run.end;
      // A tie may be part of an abbreviation name, which must stay as written;
      // white space never is.
      while (next_piece < pieces.size()) {
        const std::string_view piece = pieces[next_piece].text();
        const auto piece_start = static_cast<std::size_t>(piece.data() - ctx.source.data());
        if (piece_start + piece.size() > start) break;
        ++next_piece;
      }
      if (next_piece < pieces.size() && !is_delimited(ctx.source, pieces[next_piece])) {
        const std::string_view piece = pieces[next_piece].text();
        const auto piece_start = static_cast<std::size_t>(piece.data() - ctx.source.data());
        if (piece_start < stop) return;
      }
      const Span span{static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(stop)};
      ctx.report(LintRule::BIB04, span, "Consecutive whitespace", "Replace with a single space",
                 {replace_edit(span, std::string(run.replacement))});
    });
  }
}

}  // namespace citeforge::check

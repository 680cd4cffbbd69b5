// BIB17 unicode_issues: characters in the form the file's dialect expects.
// BibTeX reads bytes, so everything outside ASCII should be a TeX escape.
// BibLaTeX reads Unicode, so accents should be composed characters rather
// than TeX escapes or base letters with combining marks, and typographic
// look-alikes of ASCII characters (curly quotes, dashes, no-break spaces)
// should be written the ASCII way.
//
// Fixes are only offered in TeX fields: url, doi, eprint and file are read
// verbatim, where a TeX escape or an ASCII look-alike changes the value.
#include <fmt/compile.h>
#include <fmt/format.h>

#include <cstdint>

#include "base/utils.hpp"
#include "check/rules/rules.hpp"
#include "check/rules/utils.hpp"
#include "check/rules/value_scan.hpp"
#include "text/tex.hpp"
#include "text/unicode.hpp"

namespace citeforge::check {
namespace {

Span piece_span(const DelimitedPiece& piece, std::size_t start, std::size_t end) {
  return Span{static_cast<std::uint32_t>(piece.start + start),
              static_cast<std::uint32_t>(piece.start + end)};
}

// An edit for a finding at `start` of the piece, when the field takes one. A
// backslash right before the character would swallow the first character of
// the replacement into a command, so such a finding gets no edit either.
std::vector<TextEdit> fix_at(bool tex_field, const DelimitedPiece& piece, std::size_t start,
                             std::size_t end, std::string replacement) {
  if (!tex_field || is_escaped(piece.text, start)) return {};
  return {replace_edit(piece_span(piece, start, end), std::move(replacement))};
}

std::size_t count_code_points(std::string_view text) {
  std::size_t count = 0;
  for (char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

// Calls `visit(start, end)` for each grapheme cluster of the piece that is
// not made of ASCII characters only.
template <class Visit>
void for_each_non_ascii_cluster(std::string_view text, Visit&& visit) {
  const std::vector<std::size_t> bounds = grapheme_boundaries(text);
  for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
    if (is_ascii_text(text.substr(bounds[i], bounds[i + 1] - bounds[i]))) continue;
    visit(bounds[i], bounds[i + 1]);
  }
}

void check_bibtex_piece(CheckContext& ctx, bool tex_field, const DelimitedPiece& piece) {
  for_each_non_ascii_cluster(piece.text, [&](std::size_t start, std::size_t end) {
    const std::string_view cluster = piece.text.substr(start, end - start);
    const std::string composed = to_nfc(cluster);
    std::optional<std::string> tex;
    if (const DecodedChar c = decode_utf8(composed, 0); c.length == composed.size()) {
      tex = char_to_tex(c.cp);
    }
    const std::string suggestion =
        tex ? fmt::format(FMT_COMPILE("`{}`"), *tex) : "TeX escape sequence";
    ctx.report(LintRule::BIB17, piece_span(piece, start, end),
               fmt::format(FMT_COMPILE("Non-ASCII character `{}` in BibTeX file"), cluster),
               fmt::format(FMT_COMPILE("Replace with {} or declare the file BibLaTeX"), suggestion),
               tex ? fix_at(tex_field, piece, start, end, *tex) : std::vector<TextEdit>{});
  });
}

// A base character with one combining mark that has a composed form. Pairs
// that do not compose (q with an acute, an emoji with its variation selector)
// are how Unicode writes them; reporting those would ask for a fix that
// changes nothing.
void report_decomposed(CheckContext& ctx, bool tex_field, const DelimitedPiece& piece) {
  for_each_non_ascii_cluster(piece.text, [&](std::size_t start, std::size_t end) {
    const std::string_view cluster = piece.text.substr(start, end - start);
    if (count_code_points(cluster) != 2) return;
    std::string composed = to_nfc(cluster);
    if (composed == cluster) return;
    ctx.report(LintRule::BIB17, piece_span(piece, start, end),
               fmt::format(FMT_COMPILE("Found Unicode combining character `{}`"), cluster),
               fmt::format(FMT_COMPILE("Replace with its composed equivalent `{}`"), composed),
               fix_at(tex_field, piece, start, end, composed));
  });
}

void report_look_alikes(CheckContext& ctx, bool tex_field, const DelimitedPiece& piece) {
  const std::string_view text = piece.text;
  for (std::size_t pos = 0; pos < text.size();) {
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++pos;
      continue;
    }
    const DecodedChar c = decode_utf8(text, pos);
    if (const std::optional<std::string_view> ascii = look_alike_replacement(c.cp)) {
      ctx.report(
          LintRule::BIB17, piece_span(piece, pos, pos + c.length),
          fmt::format(FMT_COMPILE("Found `{}`, visually ambiguous with plain ASCII in most fonts"),
                      text.substr(pos, c.length)),
          fmt::format(FMT_COMPILE("Replace with `{}`"), *ascii),
          fix_at(tex_field, piece, pos, pos + c.length, std::string(*ascii)));
    }
    pos += c.length;
  }
}

void report_tex_escapes(CheckContext& ctx, bool tex_field, const DelimitedPiece& piece) {
  const std::string_view text = piece.text;
  if (text.find('\\') == std::string_view::npos) return;
  for (const TexCommand& command : find_tex_commands(text)) {
    const std::optional<std::string> unicode = tex_command_to_unicode(command);
    // An accent over a command other than \i and \j keeps that command; the
    // result is still TeX, not the character.
    if (!unicode || unicode->find_first_of("\\{}") != std::string::npos) continue;
    // The piece's text excludes the value's own delimiters, so they are never
    // taken into the span.
    const auto [start, end] = widen_to_braces(text, command.start, command.end);
    ctx.report(LintRule::BIB17, piece_span(piece, start, end),
               fmt::format(FMT_COMPILE("Found TeX escape sequence `{}` in BibLaTeX"),
                           text.substr(start, end - start)),
               fmt::format(FMT_COMPILE("Replace with `{}` or declare the file BibTeX"), *unicode),
               tex_field
                   ? std::vector<TextEdit>{replace_edit(piece_span(piece, start, end), *unicode)}
                   : std::vector<TextEdit>{});
  }
}

}  // namespace

void unicode_issues(CheckContext& ctx, const RawEntry& entry) {
  for (const RawField& field : entry.fields) {
    const bool tex_field = is_tex_field(field.name);
    if (ctx.dialect == Dialect::BibTeX) {
      for_each_delimited_piece(ctx.source, field, [&](const DelimitedPiece& piece) {
        if (!is_ascii_text(piece.text)) check_bibtex_piece(ctx, tex_field, piece);
      });
      continue;
    }
    for_each_delimited_piece(ctx.source, field, [&](const DelimitedPiece& piece) {
      if (!is_ascii_text(piece.text)) report_decomposed(ctx, tex_field, piece);
    });
    for_each_delimited_piece(ctx.source, field, [&](const DelimitedPiece& piece) {
      if (!is_ascii_text(piece.text)) report_look_alikes(ctx, tex_field, piece);
    });
    for_each_delimited_piece(ctx.source, field, [&](const DelimitedPiece& piece) {
      report_tex_escapes(ctx, tex_field, piece);
    });
  }
}

}  // namespace citeforge::check

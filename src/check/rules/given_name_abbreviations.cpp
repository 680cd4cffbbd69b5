// BIB09 given_name_abbreviations: the given names of a file's authors are
// written one way, all in full or all as initials ("J. R."), as configured.
// Only the author list is checked; editors are often copied as printed.
#include <fmt/compile.h>
#include <fmt/format.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/rules/name_spans.hpp"
#include "check/rules/rules.hpp"
#include "check/rules/utils.hpp"
#include "text/tex.hpp"
#include "text/unicode.hpp"

namespace citeforge::check {
namespace {

// A "." that ends an abbreviation, as opposed to the dot-accent command `\.`.
bool is_abbreviation_dot(std::string_view text, std::size_t pos) {
  if (text[pos] != '.') return false;
  std::size_t backslashes = 0;
  while (backslashes < pos && text[pos - 1 - backslashes] == '\\') ++backslashes;
  return backslashes % 2 == 0;
}

// Whether every white-space separated word holds an abbreviation dot; true for
// a text without words.
bool all_words_abbreviated(std::string_view given) {
  bool word_open = false;
  bool word_has_dot = false;
  std::size_t i = 0;
  while (i < given.size()) {
    std::size_t length = 1;
    bool space = is_ascii_space(given[i]);
    if (static_cast<unsigned char>(given[i]) >= 0x80) {
      const DecodedChar d = decode_utf8(given, i);
      length = d.length;
      space = is_unicode_space(d.cp);
    }
    if (space) {
      if (word_open && !word_has_dot) return false;
      word_open = false;
      word_has_dot = false;
    } else {
      word_open = true;
      word_has_dot = word_has_dot || is_abbreviation_dot(given, i);
    }
    i += length;
  }
  return !word_open || word_has_dot;
}

// The initials that replace `given`, written for the file's dialect, or
// nothing when the name cannot be read: it holds a TeX command that has no
// Unicode form, or no word starting with a letter. Accents given as TeX
// ("{\'E}mile") are read as the letters they stand for, so the initial keeps
// its accent.
std::optional<std::string> initials_for(std::string_view given, Dialect dialect) {
  std::string converted;
  if (given.find('\\') != std::string_view::npos) {
    converted = tex_to_unicode(given);
    if (converted.find('\\') != std::string::npos) return std::nullopt;
    given = converted;
  }
  std::string initials = initials_of(given);
  if (initials.empty()) return std::nullopt;
  if (dialect == Dialect::BibTeX) return unicode_to_tex(initials);
  return initials;
}

void check_abbreviated(CheckContext& ctx, std::string_view given, Span span) {
  std::vector<TextEdit> spaces;
  for (std::size_t i = 0; i + 1 < given.size(); ++i) {
    if (given[i + 1] == ' ' || !is_abbreviation_dot(given, i)) continue;
    spaces.push_back(TextEdit{span.start + i + 1, span.start + i + 1, " "});
  }
  if (!spaces.empty()) {
    ctx.report(LintRule::BIB09, span, "Abbreviations must be followed by space", "Add spaces",
               std::move(spaces));
    return;
  }
  if (all_words_abbreviated(given)) return;
  const std::optional<std::string> initials = initials_for(given, ctx.dialect);
  if (!initials) return;
  // Names split only outside braces, so the given names replaced here hold
  // whole brace groups and the value stays balanced.
  ctx.report(LintRule::BIB09, span,
             fmt::format(FMT_COMPILE("Expected abbreviated given names, got '{}'"), given),
             fmt::format(FMT_COMPILE("Replace with `{}`"), *initials),
             {replace_edit(span, *initials)});
}

}  // namespace

void given_name_abbreviations(CheckContext& ctx, const RawEntry& entry) {
  const std::optional<FieldText> author = field_text(entry, "author");
  if (!author) return;
  for (const NameSpans& name : shared_name_spans(author->text)) {
    if (!name.given) continue;
    const std::string_view given =
        author->text.substr(name.given->start, name.given->end - name.given->start);
    const Span span = sub_span(author->content, name.given->start, given.size());
    if (ctx.config.given_name_style == NameStyle::Abbreviated) {
      check_abbreviated(ctx, given, span);
    } else if (all_words_abbreviated(given)) {
      ctx.report(LintRule::BIB09, span,
                 fmt::format(FMT_COMPILE("Expected given names in full, got '{}'"), given),
                 "Replace with full name");
    }
  }
}

}  // namespace citeforge::check

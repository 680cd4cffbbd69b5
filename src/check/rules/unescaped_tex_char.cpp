// BIB24 unescaped_tex_char: "&", "%" and "#" are special to TeX and must be
// written "\&", "\%", "\#" in the fields TeX typesets. The fix inserts the
// backslash, after which the character is escaped and not reported again.
#include <fmt/compile.h>
#include <fmt/format.h>

#include <cstdint>

#include "base/utils.hpp"
#include "check/rules/html_entities.hpp"
#include "check/rules/rules.hpp"
#include "check/rules/utils.hpp"
#include "check/rules/value_scan.hpp"

namespace citeforge::check {
namespace {

// The next "&", "%" or "#" of `text` at or after `pos`, or its size.
std::size_t next_special(std::string_view text, std::size_t pos) {
  return find_any_of3(text.data(), pos, text.size(), '&', '%', '#');
}

}  // namespace

void unescaped_tex_char(CheckContext& ctx, const RawEntry& entry) {
  for (const RawField& field : entry.fields) {
    if (!is_tex_field(field.name)) continue;
    // Only the text inside the delimiters is looked at: the "#" joining the
    // pieces of a concatenation is syntax.
    for_each_delimited_piece(ctx.source, field, [&](const DelimitedPiece& piece) {
      const std::string_view text = piece.text;
      std::size_t pos = next_special(text, 0);
      if (pos == text.size()) return;
      const std::vector<TextRange> entities = find_html_entities(text);
      std::size_t next_entity = 0;  // the first entity that does not end before `pos`
      for (; pos < text.size(); pos = next_special(text, pos + 1)) {
        if (is_escaped(text, pos)) continue;
        while (next_entity < entities.size() && entities[next_entity].end <= pos) ++next_entity;
        if (next_entity < entities.size() && entities[next_entity].start <= pos) continue;
        const Span span{static_cast<std::uint32_t>(piece.start + pos),
                        static_cast<std::uint32_t>(piece.start + pos + 1)};
        const char c = text[pos];
        ctx.report(LintRule::BIB24, span,
                   fmt::format(FMT_COMPILE("Unescaped `{}` is a special TeX character"), c),
                   fmt::format(FMT_COMPILE("Replace with `\\{}`"), c),
                   {replace_edit(span, fmt::format(FMT_COMPILE("\\{}"), c))});
      }
    });
  }
}

}  // namespace citeforge::check

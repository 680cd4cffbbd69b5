// BIB14 page_range_separator: a page range joins its two numbers with the
// configured separator ("--" unless configured otherwise).
#include <fmt/compile.h>
#include <fmt/format.h>

#include "check/rules/rules.hpp"
#include "check/rules/utils.hpp"

namespace citeforge::check {

std::optional<TextRange> find_page_separator(std::string_view pages) {
  // Digits, then a run without digits, then digits, and nothing else.
  std::size_t start = 0;
  while (start < pages.size() && is_ascii_digit(pages[start])) ++start;
  std::size_t end = pages.size();
  while (end > start && is_ascii_digit(pages[end - 1])) --end;
  if (start == 0 || end == pages.size() || start == end) return std::nullopt;
  for (std::size_t i = start; i < end; ++i) {
    if (is_ascii_digit(pages[i])) return std::nullopt;
  }
  return TextRange{start, end};
}

void page_range_separator(CheckContext& ctx, const RawEntry& entry) {
  const std::optional<FieldText> pages = field_text(entry, "pages");
  if (!pages) return;
  const std::optional<TextRange> range = find_page_separator(pages->text);
  if (!range) return;
  const std::string& expected = ctx.config.page_range_separator;
  if (pages->text.substr(range->start, range->end - range->start) == expected) return;
  const Span span = sub_span(pages->content, range->start, range->end - range->start);
  ctx.report(LintRule::BIB14, span, "Incorrect page range separator",
             fmt::format(FMT_COMPILE("Replace with `{}`"), expected),
             {replace_edit(span, expected)});
}

}  // namespace citeforge::check

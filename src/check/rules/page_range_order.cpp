// BIB31 page_range_order: a page range that runs backwards is a typo; one
// that starts and ends on the same page is a single page.
#include <fmt/compile.h>
#include <fmt/format.h>

#include <string>

#include "check/rules/rules.hpp"
#include "check/rules/utils.hpp"

namespace citeforge::check {

void page_range_order(CheckContext& ctx, const RawEntry& entry) {
  const std::optional<FieldText> pages = field_text(entry, "pages");
  if (!pages) return;
  const std::optional<TextRange> separator = find_page_separator(pages->text);
  if (!separator) return;
  const std::string_view first = pages->text.substr(0, separator->start);
  const std::optional<std::uint64_t> start = parse_unsigned(first);
  const std::optional<std::uint64_t> end = parse_unsigned(pages->text.substr(separator->end));
  if (!start || !end) return;
  if (*end < *start) {
    ctx.report(
        LintRule::BIB31, pages->content,
        fmt::format(FMT_COMPILE("`pages` range `{}` runs backwards (start > end)"), pages->text),
        "Swap the start and end pages, or fix the typo");
  } else if (*end == *start) {
    ctx.report(LintRule::BIB31, pages->content,
               fmt::format(FMT_COMPILE("`pages` range `{}` starts and ends on the same page"),
                           pages->text),
               fmt::format(FMT_COMPILE("Replace with a single page number `{}`"), *start),
               {replace_content_edit(*pages, std::string(first))});
  }
}

}  // namespace citeforge::check

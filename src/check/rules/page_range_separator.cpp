// BIB14 page_range_separator: a page range joins its two numbers with the
// configured separator ("--" unless configured otherwise).
#include <fmt/format.h>
#include <re2/re2.h>

#include "check/rules/rules.hpp"
#include "check/rules/utils.hpp"
#include "regex.hpp"

namespace citeforge::check {

std::optional<TextRange> find_page_separator(std::string_view pages) {
  // Most pages values are not ranges of two numbers; the digits at both ends
  // rule them out before the pattern is run.
  if (pages.empty() || !is_ascii_digit(pages.front()) || !is_ascii_digit(pages.back())) {
    return std::nullopt;
  }
  static const Regex kPageSeparator{R"(^\d+([^\d]+)\d+$)"};
  re2::StringPiece separator;
  if (!RE2::PartialMatch(pages, *kPageSeparator, &separator)) return std::nullopt;
  const auto start = static_cast<std::size_t>(separator.data() - pages.data());
  return TextRange{start, start + separator.size()};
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
             fmt::format("Replace with `{}`", expected), {replace_edit(span, expected)});
}

}  // namespace citeforge::check

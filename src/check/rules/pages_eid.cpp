// BIB25 pages_eid (BibLaTeX files): an electronic article number belongs in
// `eid`, not in `pages`, which BibLaTeX formats as a page range.
#include <fmt/compile.h>
#include <fmt/format.h>

#include <algorithm>

#include "check/rules/rules.hpp"
#include "check/rules/utils.hpp"

namespace citeforge::check {

// Sorts a `pages` text into four cases, looking at `eid` only once `pages` counts as an article
// number. For example, "12345" without `eid` gives WithoutEid, while "1234" gives NotArticleNumber
// whatever `eid` holds.
ArticleNumber article_number_test(std::string_view pages, std::optional<std::string_view> eid) {
  // Real page numbers stay below five digits; longer digit strings are the
  // article numbers of online-only journals.
  if (pages.size() <= 4 || !std::ranges::all_of(pages, is_ascii_digit)) {
    // Ranges such as "100--200" and empty text also end here, since any non-digit byte rules the
    // value out.
    return ArticleNumber::NotArticleNumber;
  }
  if (!eid) return ArticleNumber::WithoutEid;
  // The comparison is byte for byte, so "012345" against an `eid` of "12345" counts as differing.
  return *eid == pages ? ArticleNumber::EqualsEid : ArticleNumber::DiffersFromEid;
}

void pages_eid(CheckContext& ctx, const RawEntry& entry) {
  // Other dialects get no finding from this rule.
  if (ctx.dialect != Dialect::BibLaTeX) return;
  const std::optional<FieldText> pages = field_text(entry, "pages");
  if (!pages) return;
  const std::optional<FieldText> eid = field_text(entry, "eid");
  const RawField& field = *pages->field;
  switch (article_number_test(pages->text,
                              eid ? std::optional<std::string_view>(eid->text) : std::nullopt)) {
    case ArticleNumber::NotArticleNumber:
      return;
    // The edit replaces only the name span, so the value stays and the field becomes `eid`.
    case ArticleNumber::WithoutEid:
      ctx.report(
          LintRule::BIB25, field.name_span(),
          fmt::format(
              FMT_COMPILE("`pages` value `{}` looks like an article number, not a page range"),
              pages->text),
          "Use `eid` instead", {replace_edit(field.name_span(), "eid")});
      return;
    // The whole field is removed, because `eid` already holds its value.
    case ArticleNumber::EqualsEid:
      ctx.report(LintRule::BIB25, field.name_span(),
                 fmt::format(FMT_COMPILE("`pages` duplicates `eid` (`{}`)"), pages->text),
                 "Remove the redundant `pages` field",
                 {remove_field_edit(ctx.source, entry, field)});
      return;
    // No edit is offered: the text does not tell which of the two values is right.
    case ArticleNumber::DiffersFromEid:
      ctx.report(LintRule::BIB25, field.name_span(),
                 fmt::format("`pages` value `{}` looks like an article number, but differs from "
                             "the existing `eid`",
                             pages->text),
                 "Investigate and resolve manually");
      return;
  }
}

}  // namespace citeforge::check

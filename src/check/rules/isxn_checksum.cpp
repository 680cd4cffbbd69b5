// BIB19 isxn_checksum: ISSNs and ISBNs whose check digit does not fit the
// rest, usually a typo. Every ISSN in an `issn` value is checked on its own;
// an `isbn` value is checked when it is one ISBN-10 or ISBN-13 as a whole.
#include <re2/re2.h>

#include "check/rules/rules.hpp"
#include "check/rules/utils.hpp"
#include "model/isxn.hpp"

namespace citeforge::check {

void isxn_checksum(CheckContext& ctx, const RawEntry& entry) {
  if (const std::optional<FieldText> issn = field_text(entry, "issn")) {
    const re2::StringPiece text(issn->text);
    re2::StringPiece match;
    std::size_t pos = 0;
    while (pos < text.size() &&
           issn_regex().Match(text, pos, text.size(), RE2::UNANCHORED, &match, 1)) {
      const auto offset = static_cast<std::size_t>(match.data() - text.data());
      pos = offset + match.size();
      if (is_valid_issn(match)) continue;
      ctx.report(LintRule::BIB19, sub_span(issn->content, offset, match.size()), "Invalid ISSN",
                 "Replace with correct ISSN");
    }
  }
  const std::optional<FieldText> isbn = field_text(entry, "isbn");
  if (!isbn) return;
  if (RE2::PartialMatch(isbn->text, isbn10_regex())) {
    if (!is_valid_isbn10(isbn->text)) {
      ctx.report(LintRule::BIB19, isbn->content, "Invalid ISBN10", "Replace with correct ISBN10");
    }
  } else if (RE2::PartialMatch(isbn->text, isbn13_regex())) {
    if (!is_valid_isbn13(isbn->text)) {
      ctx.report(LintRule::BIB19, isbn->content, "Invalid ISBN13", "Replace with correct ISBN13");
    }
  }
}

}  // namespace citeforge::check

// BIB05 doi_format: a `doi` value must be a bare DOI or a shortDOI with its
// "10/" prefix. Resolver URLs are reduced to the DOI they carry.
#include <fmt/compile.h>
#include <fmt/format.h>
#include <re2/re2.h>

#include "check/rules/rules.hpp"
#include "check/rules/utils.hpp"
#include "model/doi.hpp"

namespace citeforge::check {

void doi_format(CheckContext& ctx, const RawEntry& entry) {
  const std::optional<FieldText> doi = field_text(entry, "doi");
  if (!doi) return;
  re2::StringPiece prefix;
  re2::StringPiece code;
  if (doi->text.size() <= kLongestShortDoi &&
      RE2::PartialMatch(doi->text, short_doi_regex(), &prefix, &code)) {
    if (prefix.data() != nullptr) return;
    ctx.report(
        LintRule::BIB05, doi->content, "ShortDOI without prefix", "Prefix shortDOI with `10/`",
        {replace_content_edit(*doi, fmt::format(FMT_COMPILE("10/{}"), std::string_view(code)))});
    return;
  }
  if (RE2::PartialMatch(doi->text, doi_regex())) return;
  re2::StringPiece doi_part;
  if (may_be_doi_url(doi->text) &&
      RE2::PartialMatch(doi->text, doi_url_regex(), nullptr, &doi_part)) {
    ctx.report(LintRule::BIB05, doi->content, "Invalid DOI format",
               fmt::format(FMT_COMPILE("Replace with `{}`"), std::string_view(doi_part)),
               {replace_content_edit(*doi, std::string(doi_part))});
    return;
  }
  ctx.report(LintRule::BIB05, doi->content, "Invalid DOI format", "Replace with a valid DOI");
}

}  // namespace citeforge::check

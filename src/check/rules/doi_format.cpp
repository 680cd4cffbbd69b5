// BIB05 doi_format: a `doi` value must be a bare DOI or a shortDOI with its
// "10/" prefix. Resolver URLs are reduced to the DOI they carry.
#include <fmt/compile.h>
#include <fmt/format.h>
#include <re2/re2.h>

#include <optional>
#include <string>

#include "check/rules/rules.hpp"
#include "check/rules/utils.hpp"
#include "model/doi.hpp"

namespace citeforge::check {

namespace {

// The DOI a resolver URL's `part` after the host gives: the part itself when
// it is a full DOI or a prefixed shortDOI, a bare shortDOI with its "10/"
// prefix (the form the rule asks for); none when it is no DOI at all.
std::optional<std::string> doi_from_url_part(std::string_view part) {
  re2::StringPiece prefix;
  re2::StringPiece code;
  if (part.size() <= kLongestShortDoi &&
      RE2::PartialMatch(part, short_doi_regex(), &prefix, &code)) {
    if (prefix.data() != nullptr) return std::string(part);
    return fmt::format(FMT_COMPILE("10/{}"), std::string_view(code));
  }
  if (RE2::PartialMatch(part, doi_regex())) return std::string(part);
  return std::nullopt;
}

}  // namespace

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
  // A resolver URL is reduced to the DOI it carries, in the form this rule
  // accepts; what follows the host may also be no DOI at all (a space, a
  // query), and writing that would only be reported again.
  std::optional<std::string> derived;
  if (may_be_doi_url(doi->text) &&
      RE2::PartialMatch(doi->text, doi_url_regex(), nullptr, &doi_part)) {
    derived = doi_from_url_part(doi_part);
  }
  if (derived) {
    std::string help = fmt::format(FMT_COMPILE("Replace with `{}`"), *derived);
    ctx.report(LintRule::BIB05, doi->content, "Invalid DOI format", help,
               {replace_content_edit(*doi, std::move(*derived))});
    return;
  }
  ctx.report(LintRule::BIB05, doi->content, "Invalid DOI format", "Replace with a valid DOI");
}

}  // namespace citeforge::check

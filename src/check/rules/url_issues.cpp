// BIB18 url_issues: a `url` must be a well-formed URL. A DOI resolver URL
// should use the current https resolver, and repeats nothing but the `doi`.
#include <fmt/format.h>
#include <re2/re2.h>

#include <string>

#include "check/rules/rules.hpp"
#include "check/rules/utils.hpp"
#include "doi.hpp"
#include "regex.hpp"

namespace citeforge::check {

void url_issues(CheckContext& ctx, const RawEntry& entry) {
  const std::optional<FieldText> url = field_text(entry, "url");
  if (!url) return;
  re2::StringPiece resolver;
  re2::StringPiece doi_part;
  // Most URLs are no DOI URLs: asking first without captures lets the
  // regular expression engine answer with its fastest matcher.
  if (!RE2::PartialMatch(url->text, doi_url_regex()) ||
      !RE2::PartialMatch(url->text, doi_url_regex(), &resolver, &doi_part)) {
    static const Regex kUrl{
        R"(^(https?|ftp|file)://[-a-zA-Z0-9+&@#/%?=~_|!:,.;]*[-a-zA-Z0-9+&@#/%=~_|]$)"};
    if (RE2::PartialMatch(url->text, *kUrl)) return;
    ctx.report(LintRule::BIB18, url->content, fmt::format("Invalid URL `{}`", url->text),
               "Replace with a valid URL");
    return;
  }
  const std::string base = fmt::format("https://{}", kDoiResolverHost);
  if (std::string_view(resolver) != base) {
    const Span span =
        sub_span(url->content, static_cast<std::size_t>(resolver.data() - url->text.data()),
                 resolver.size());
    ctx.report(LintRule::BIB18, span, "Old-style DOI URL", fmt::format("Replace with `{}`", base),
               {replace_edit(span, base)});
  }
  const std::optional<FieldText> doi = field_text(entry, "doi");
  if (!doi) return;
  if (doi->text == std::string_view(doi_part)) {
    ctx.report(LintRule::BIB18, url->content, "URL is exactly the DOI URL",
               "Remove the redundant URL field",
               {remove_field_edit(ctx.source, entry, *url->field)});
  } else {
    ctx.report(LintRule::BIB18, url->content,
               fmt::format("URL doi `{}` doesn't match doi field `{}`", std::string_view(doi_part),
                           doi->text),
               "Correct either the doi field or the URL");
  }
}

}  // namespace citeforge::check

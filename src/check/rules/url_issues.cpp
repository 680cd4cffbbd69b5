// BIB18 url_issues: a `url` must be a well-formed URL. A DOI resolver URL
// should use the current https resolver, and repeats nothing but the `doi`.
#include <fmt/compile.h>
#include <fmt/format.h>
#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "check/rules/rules.hpp"
#include "check/rules/utils.hpp"
#include "model/doi.hpp"

namespace citeforge::check {
namespace {

// The bytes a URL may end with: letters, digits and some symbols.
constexpr auto kUrlEndBytes = [] {
  std::array<bool, 256> table{};
  for (int c = 'a'; c <= 'z'; ++c) table[static_cast<std::size_t>(c)] = true;
  for (int c = 'A'; c <= 'Z'; ++c) table[static_cast<std::size_t>(c)] = true;
  for (int c = '0'; c <= '9'; ++c) table[static_cast<std::size_t>(c)] = true;
  for (const char c : std::string_view("-+&@#/%=~_|")) table[static_cast<unsigned char>(c)] = true;
  return table;
}();
// The bytes a URL may hold elsewhere: also the punctuation that, at the end,
// would rather end the sentence around the URL.
constexpr auto kUrlBytes = [] {
  std::array<bool, 256> table = kUrlEndBytes;
  for (const char c : std::string_view("?!:,.;")) table[static_cast<unsigned char>(c)] = true;
  return table;
}();

// An http, https, ftp or file URL with something after the "://", made of
// the URL bytes above.
bool is_well_formed_url(std::string_view text) {
  static constexpr std::array<std::string_view, 4> kSchemes = {"http://", "https://", "ftp://",
                                                               "file://"};
  const auto scheme = std::ranges::find_if(
      kSchemes, [&](std::string_view prefix) { return text.starts_with(prefix); });
  if (scheme == kSchemes.end() || text.size() == scheme->size()) return false;
  const std::string_view rest = text.substr(scheme->size());
  return std::ranges::all_of(rest.substr(0, rest.size() - 1),
                             [](char c) { return kUrlBytes[static_cast<unsigned char>(c)]; }) &&
         kUrlEndBytes[static_cast<unsigned char>(rest.back())];
}

}  // namespace

void url_issues(CheckContext& ctx, const RawEntry& entry) {
  const std::optional<FieldText> url = field_text(entry, "url");
  if (!url) return;
  re2::StringPiece resolver;
  re2::StringPiece doi_part;
  if (!may_be_doi_url(url->text) ||
      !RE2::PartialMatch(url->text, doi_url_regex(), &resolver, &doi_part)) {
    if (is_well_formed_url(url->text)) return;
    ctx.report(LintRule::BIB18, url->content,
               fmt::format(FMT_COMPILE("Invalid URL `{}`"), url->text), "Replace with a valid URL");
    return;
  }
  const std::string base = fmt::format(FMT_COMPILE("https://{}"), kDoiResolverHost);
  if (std::string_view(resolver) != base) {
    const Span span =
        sub_span(url->content, static_cast<std::size_t>(resolver.data() - url->text.data()),
                 resolver.size());
    ctx.report(LintRule::BIB18, span, "Old-style DOI URL",
               fmt::format(FMT_COMPILE("Replace with `{}`"), base), {replace_edit(span, base)});
  }
  const std::optional<FieldText> doi = field_text(entry, "doi");
  if (!doi) return;
  if (doi->text == std::string_view(doi_part)) {
    ctx.report(LintRule::BIB18, url->content, "URL is exactly the DOI URL",
               "Remove the redundant URL field",
               {remove_field_edit(ctx.source, entry, *url->field)});
  } else {
    ctx.report(LintRule::BIB18, url->content,
               fmt::format(FMT_COMPILE("URL doi `{}` doesn't match doi field `{}`"),
                           std::string_view(doi_part), doi->text),
               "Correct either the doi field or the URL");
  }
}

}  // namespace citeforge::check

#include "model/doi.hpp"

#include <memory>
#include <string>

#include "base/utils.hpp"
#include "text/unicode.hpp"

namespace citeforge {
namespace {

// The resolver host with its dots escaped, for the URL pattern.
std::string doi_url_pattern() {
  std::string host;
  for (char c : kDoiResolverHost) {
    if (c == '.') host += '\\';
    host += c;
  }
  return "(?i)^(https?://(?:dx\\.)?" + host + ")/(.*)$";
}

}  // namespace

const RE2& doi_url_regex() {
  // Built from the host constant, so compiled here rather than through `Regex`.
  static const std::unique_ptr<RE2> re = compile_ascii_regex(doi_url_pattern());
  return *re;
}

bool may_be_doi_url(std::string_view text) {
  // After "http://", "https://", "http://dx." or "https://dx.".
  for (const std::size_t at : {7, 8, 10, 11}) {
    if (text.size() > at + kDoiResolverHost.size() &&
        equals_ignore_ascii_case(text.substr(at, kDoiResolverHost.size()), kDoiResolverHost) &&
        text[at + kDoiResolverHost.size()] == '/') {
      return true;
    }
  }
  return false;
}

const RE2& doi_regex() {
  static const Regex re{R"((?i)^(?:doi:)?10\.\d{4,9}/[-._;()/:a-z0-9]+$)"};
  return *re;
}

const RE2& short_doi_regex() {
  static const Regex re{R"((?i)^(?:doi:)?(10/)?([0-9b-df-hj-np-tv-z]{3,10})$)"};
  return *re;
}

std::string normalize_doi(std::string_view text) {
  std::string_view view = trim_unicode(text);
  std::string doi_part;
  if (RE2::FullMatch(re2::StringPiece(view.data(), view.size()), doi_url_regex(), nullptr,
                     &doi_part)) {
    view = doi_part;
  }
  view = trim_unicode(view);
  if (starts_with_ignore_ascii_case(view, "doi:")) view.remove_prefix(4);
  // Only text with an upper-case character is mapped, so anything else comes
  // back exactly as it was.
  if (!has_uppercase(view)) return std::string(view);
  return to_lower_full(view);
}

std::string doi_resolver_url(std::string_view doi_text) {
  std::string url = "https://";
  url += kDoiResolverHost;
  url += '/';
  url += doi_text;
  return url;
}

}  // namespace citeforge

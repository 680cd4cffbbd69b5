// BIB37 arxiv_hygiene: arXiv preprints are cited through `eprint` with the
// archive named in `eprinttype` (or `archiveprefix`), not through a bare URL.
#include <string_view>

#include "check/rules/rules.hpp"
#include "check/rules/utils.hpp"

namespace citeforge::check {
namespace {

// Whether `url` holds "arxiv.org/abs/" or "arxiv.org/pdf/".
bool mentions_arxiv_paper(std::string_view url) {
  constexpr std::string_view kHost = "arxiv.org/";
  for (std::size_t at = url.find(kHost); at != std::string_view::npos;
       at = url.find(kHost, at + 1)) {
    const std::string_view page = url.substr(at + kHost.size(), 4);
    if (page == "abs/" || page == "pdf/") return true;
  }
  return false;
}

}  // namespace

void arxiv_hygiene(CheckContext& ctx, const RawEntry& entry) {
  const std::optional<FieldText> eprint = field_text(entry, "eprint");
  if (eprint && find_field(entry, "eprinttype") == nullptr &&
      find_field(entry, "archiveprefix") == nullptr) {
    ctx.report(
        LintRule::BIB37, eprint->content,
        "`eprint` is set without `eprinttype`/`archiveprefix` to say which archive it's from",
        "Add `eprinttype = {arxiv}` (or `archiveprefix = {arXiv}`)");
  }
  const std::optional<FieldText> url = field_text(entry, "url");
  if (!url || find_field(entry, "eprint") != nullptr) return;
  if (!mentions_arxiv_paper(url->text)) return;
  ctx.report(LintRule::BIB37, url->content,
             "`url` points to arXiv; use `eprint`/`eprinttype` instead",
             "Move the arXiv identifier into `eprint`");
}

}  // namespace citeforge::check

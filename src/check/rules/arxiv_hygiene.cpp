// BIB37 arxiv_hygiene: arXiv preprints are cited through `eprint` with the
// archive named in `eprinttype` (or `archiveprefix`), not through a bare URL.
#include <re2/re2.h>

#include "check/rules/rules.hpp"
#include "check/rules/utils.hpp"
#include "regex.hpp"

namespace citeforge::check {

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
  static const Regex kArxivUrl{R"(arxiv\.org/(abs|pdf)/)"};
  if (!RE2::PartialMatch(url->text, *kArxivUrl)) return;
  ctx.report(LintRule::BIB37, url->content,
             "`url` points to arXiv; use `eprint`/`eprinttype` instead",
             "Move the arXiv identifier into `eprint`");
}

}  // namespace citeforge::check

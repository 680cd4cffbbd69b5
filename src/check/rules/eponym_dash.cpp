// BIB23 eponym_dash: a law or algorithm named after two or more people joins
// the names with an en dash (Newton--Raphson), not with a hyphen, which would
// read as one double-barrelled name.
#include <fmt/compile.h>
#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/utils.hpp"
#include "check/rules/rules.hpp"
#include "check/rules/utils.hpp"
#include "tables/eponyms.hpp"
#include "text/unicode.hpp"

namespace citeforge::check {
namespace {

// The first surname of every eponym, sorted. A title can only hold an eponym
// where one of them stands right before a hyphen (or before " - "), which
// lets most titles skip the search through all names.
const std::vector<std::string_view>& first_surnames() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> out;
    for (const Eponym& eponym : kEponyms)
      out.push_back(eponym.name.substr(0, eponym.name.find('-')));
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
  }();
  return names;
}

bool may_hold_eponym(std::string_view text) {
  const std::vector<std::string_view>& names = first_surnames();
  for (std::size_t hyphen = text.find('-'); hyphen != std::string_view::npos;
       hyphen = text.find('-', hyphen + 1)) {
    std::size_t end = hyphen;
    if (end > 0 && text[end - 1] == ' ') --end;
    std::size_t start = end;
    while (start > 0 && is_ascii_alpha(text[start - 1])) --start;
    if (std::binary_search(names.begin(), names.end(), text.substr(start, end - start))) {
      return true;
    }
  }
  return false;
}

}  // namespace

void eponym_dash(CheckContext& ctx, const RawEntry& entry) {
  const std::optional<FieldText> title = field_text(entry, "title");
  if (!title || !may_hold_eponym(title->text)) return;
  const std::string_view text = title->text;
  for (const Eponym& eponym : kEponyms) {
    for (const std::string_view form : {eponym.name, eponym.spaced}) {
      for (std::size_t pos = text.find(form); pos != std::string_view::npos;
           pos = text.find(form, pos)) {
        const std::size_t end = pos + form.size();
        if (!alphanumeric_before(text, pos) && !alphanumeric_at(text, end)) {
          const Span span = sub_span(title->content, pos, form.size());
          ctx.report(LintRule::BIB23, span,
                     fmt::format(FMT_COMPILE("`{}` should use an en dash, not a hyphen"), form),
                     fmt::format(FMT_COMPILE("Replace with `{}`"), eponym.dashed),
                     {replace_edit(span, std::string(eponym.dashed))});
        }
        pos = end;
      }
    }
  }
}

}  // namespace citeforge::check

// BIB38 empty_field: a field whose value is blank literal text carries nothing
// and is removed by the fix.
#include <fmt/compile.h>
#include <fmt/format.h>

#include "check/rules/rules.hpp"
#include "check/rules/utils.hpp"

namespace citeforge::check {

void empty_field(CheckContext& ctx, const RawEntry& entry) {
  for (const RawField& field : entry.fields) {
    // Abbreviations and concatenations are never "empty".
    if (field.pieces().size() != 1 || !field.pieces()[0].is_literal()) continue;
    if (!trim_unicode(field.pieces()[0].text()).empty()) continue;
    ctx.report(LintRule::BIB38, field.name_span(),
               fmt::format(FMT_COMPILE("`{}` is empty"), field.name), "Remove the empty field",
               {remove_field_edit(ctx.source, entry, field)});
  }
}

}  // namespace citeforge::check

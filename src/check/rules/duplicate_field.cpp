// BIB07 duplicate_field: the same field name (ignoring ASCII case) twice in
// one entry; only one of the values can take effect.
#include <fmt/compile.h>
#include <fmt/format.h>

#include <string>
#include <string_view>
#include <unordered_set>

#include "check/rules/rules.hpp"
#include "check/rules/utils.hpp"

namespace citeforge::check {
namespace {

// Entries rarely have more than a dozen fields; up to this many, comparing
// with the earlier names beats building a set.
constexpr std::size_t kLinearScanLimit = 16;

void report_duplicate(CheckContext& ctx, const RawField& field) {
  ctx.report(LintRule::BIB07, field.name_span(),
             fmt::format(FMT_COMPILE("Duplicate key `{}`"), field.name), "Deduplicate field keys");
}

}  // namespace

void duplicate_field(CheckContext& ctx, const RawEntry& entry) {
  const std::span<const RawField> fields = entry.fields;
  if (fields.size() <= kLinearScanLimit) {
    for (std::size_t i = 1; i < fields.size(); ++i) {
      for (std::size_t j = 0; j < i; ++j) {
        if (same_field_name(fields[i].name, fields[j].name)) {
          report_duplicate(ctx, fields[i]);
          break;
        }
      }
    }
    return;
  }
  std::unordered_set<std::string> seen;
  for (const RawField& field : fields) {
    if (!seen.insert(ascii_lowercase(field.name)).second) report_duplicate(ctx, field);
  }
}

}  // namespace citeforge::check

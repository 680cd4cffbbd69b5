#include "check/rules/cleanup.hpp"

#include <vector>

#include "check/diagnostic.hpp"
#include "check/rules/rules.hpp"
#include "text/edit.hpp"

namespace citeforge::check {
namespace {

// Each round settles what the previous one uncovered, and that chain is short
// (an entity, then its character's dialect form). The bound only guards
// against fixes that would undo each other.
constexpr int kMaxRounds = 4;

}  // namespace

std::string clean_written_entries(std::string_view text, Dialect dialect) {
  static const LintConfig kDefaults;
  std::string current(text);
  for (int round = 0; round < kMaxRounds; ++round) {
    Result<RawBibliography> raw = parse_raw(current);
    if (!raw) break;
    CheckContext ctx(kDefaults, current, dialect);
    for (const RawEntry& entry : raw->entries) {
      html_entities(ctx, entry);
      unescaped_tex_char(ctx, entry);
      unicode_issues(ctx, entry);
    }
    const std::span<const TextEdit> edits = ctx.diagnostics.all_edits();
    if (edits.empty()) break;
    auto fixed = apply_edits_to_string(current, edits);
    if (!fixed || *fixed == current) break;
    current = std::move(*fixed);
  }
  return current;
}

}  // namespace citeforge::check

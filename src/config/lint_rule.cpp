#include "config/lint_rule.hpp"

#include "base/utils.hpp"

namespace citeforge {

std::optional<LintRule> lint_rule_from_code(std::string_view code) {
  // Only the all-upper and all-lower spellings are accepted, not mixed case.
  const bool upper = code == ascii_uppercase(code);
  const bool lower = code == ascii_lowercase(code);
  if (!upper && !lower) return std::nullopt;
  for (const LintRuleInfo& info : kLintRules) {
    if (equals_ignore_ascii_case(info.code, code)) return info.rule;
  }
  return std::nullopt;
}

}  // namespace citeforge

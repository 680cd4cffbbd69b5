// The lint rule catalogue: the `LintRule` enumeration, its codes and kinds,
// all generated from lint_rule.def so that a rule is one row there.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace citeforge {

enum class LintRule : std::uint8_t {
#define CF_RULE(code, name, kind, summary) code,
#include "config/lint_rule.def"
#undef CF_RULE
};

enum class RuleKind : std::uint8_t { Entry, File, Online };

inline constexpr std::size_t kLintRuleCount = 0
#define CF_RULE(code, name, kind, summary) +1
#include "config/lint_rule.def"
#undef CF_RULE
    ;

struct LintRuleInfo {
  LintRule rule;
  std::string_view code;  // "BIB01", upper case
  std::string_view name;  // "biblatex_fields"
  RuleKind kind;
  std::string_view summary;  // what the rule reports, one line
};

// One row per rule, in catalogue order (the enumeration's order).
inline constexpr std::array<LintRuleInfo, kLintRuleCount> kLintRules = {{
#define CF_RULE(code, name, kind, summary) {LintRule::code, #code, #name, RuleKind::kind, summary},
#include "config/lint_rule.def"
#undef CF_RULE
}};

[[nodiscard]] constexpr const LintRuleInfo& rule_info(LintRule rule) {
  return kLintRules[static_cast<std::size_t>(rule)];
}
[[nodiscard]] constexpr std::string_view rule_code(LintRule rule) { return rule_info(rule).code; }

// The rule written as its code in upper or lower case ("BIB05", "bib05").
[[nodiscard]] std::optional<LintRule> lint_rule_from_code(std::string_view code);

}  // namespace citeforge

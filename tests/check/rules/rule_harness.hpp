// Table-driven tests of single check rules. Each case is a fixture text, the
// findings one rule must report on it (in emission order) and the text after
// applying all their fixes. The rule runs through `run_checks` with every
// other rule ignored, so a case sees exactly what `check` would report.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "check/diagnostic.hpp"
#include "config/config.hpp"
#include "config/lint_rule.hpp"
#include "io/bib_reader.hpp"

namespace citeforge::check::rule_harness {

struct Finding {
  std::string message;
  std::string help;
  // The source text under the reported span.
  std::string span = {};
  // Whether the finding carries a fix; unset: whether its case has a fixed
  // text.
  std::optional<bool> fixable = std::nullopt;
  // Instead of `span`: the whole source with the span in [brackets]. This
  // also pins down the place where the text alone would not (an empty span,
  // or a text that occurs twice).
  std::string marked = {};
};

struct RuleCase {
  const char* name;
  std::string_view source;
  std::vector<Finding> findings;
  // The text after applying the fixes of all findings. nullptr: no finding
  // may carry a fix, so the text stays as it is.
  const char* fixed = nullptr;
  // Checking the fixed text again finds nothing more of the rule. Off only
  // where a fix knowingly leaves work for the next run; say why.
  bool settles = true;
};

struct RuleOptions {
  // The settings the rule runs with; its `ignore` list is replaced.
  LintConfig config = {};
  // Each fix is a single edit that replaces exactly its finding's span: for
  // rules that rewrite the reported text in place and touch nothing else.
  bool fix_replaces_span = false;
};

// Runs only `rule` over each case's source and checks: the rule, message,
// help and span of every finding; which findings carry fixes (and, with
// `fix_replaces_span`, what those cover); the fixed text, that it still
// parses and, unless the case says otherwise, that it settles.
void expect_rule_cases(LintRule rule, Dialect dialect, std::span<const RuleCase> cases,
                       const RuleOptions& options = {});

// `config` with every rule but `rules` ignored.
[[nodiscard]] LintConfig only_rules(std::span<const LintRule> rules, LintConfig config = {});

// The findings of `rule` alone on `source`, which must parse. The rule's
// function is called directly, as `run_checks` would call it, but without
// the per-run setup of the whole catalogue: for loops over large tables.
[[nodiscard]] DiagnosticList run_rule(LintRule rule, std::string_view source, Dialect dialect,
                                      const LintConfig& config = {});

// `source` with the fixes of all `findings` applied; they must apply and the
// result must parse.
[[nodiscard]] std::string fixed_text(std::string_view source, const DiagnosticList& findings);

}  // namespace citeforge::check::rule_harness

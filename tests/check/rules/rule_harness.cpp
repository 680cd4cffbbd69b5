/*
 * Implements the single-rule harness. `expect_rule_cases` narrows the config with `only_rules`,
 * runs the full `run_checks` pipeline on each case and compares every finding in order, then
 * applies all fixes with `fixed_text`; when the case settles, it re-runs the rule alone with
 * `run_rule` and fails on any leftover finding. `run_rule` skips `run_checks` and instead calls
 * the rule's function from `kFunctions`, a table generated from `lint_rule.def`. `mark` renders a
 * span in brackets for comparisons and failure messages.
 */
#include "check/rules/rule_harness.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "check/main.hpp"
#include "check/rules/rules.hpp"
#include "io/bib_parser.hpp"
#include "text/edit.hpp"

namespace citeforge::check::rule_harness {
namespace {

// `source` with the span [start, end) in brackets.
std::string mark(std::string_view source, std::size_t start, std::size_t end) {
  // For example, `mark("abc", 1, 2)` gives `a[b]c`, and an empty span `(1, 1)` gives `a[]bc`.
  std::string marked(source.substr(0, start));
  marked += '[';
  marked += source.substr(start, end - start);
  marked += ']';
  marked += source.substr(end);
  return marked;
}

// The function of each catalogue row, as `run_checks` dispatches them.
struct RuleFunction {
  // At most one of the two pointers is set: an entry rule runs once per entry and a file rule once
  // over all entries.
  EntryRuleFn entry = nullptr;
  FileRuleFn file = nullptr;
};
// Each `CF_RULE` row of `lint_rule.def` pastes its kind onto `CF_FUNCTION_` and so yields one
// initializer. Online rows become an empty `RuleFunction`. Rows sit in `.def` order, and
// `run_rule` indexes them by the rule's enum value.
#define CF_FUNCTION_Entry(name) \
  RuleFunction { &(name), nullptr }
#define CF_FUNCTION_File(name) \
  RuleFunction { nullptr, &(name) }
#define CF_FUNCTION_Online(name) \
  RuleFunction {}
#define CF_RULE(code, name, kind, summary) CF_FUNCTION_##kind(name),
constexpr std::array<RuleFunction, kLintRuleCount> kFunctions = {{
#include "config/lint_rule.def"
}};
#undef CF_RULE
#undef CF_FUNCTION_Entry
#undef CF_FUNCTION_File
#undef CF_FUNCTION_Online

}  // namespace

// Clears any `ignore` list passed in, then ignores every catalogued rule not in `rules`. For
// example, `{BIB24}` leaves all other rules ignored, and an empty span ignores every rule.
LintConfig only_rules(std::span<const LintRule> rules, LintConfig config) {
  config.ignore.clear();
  for (const LintRuleInfo& info : kLintRules) {
    if (std::find(rules.begin(), rules.end(), info.rule) == rules.end()) {
      config.ignore.push_back(info.rule);
    }
  }
  return config;
}

DiagnosticList run_rule(LintRule rule, std::string_view source, Dialect dialect,
                        const LintConfig& config) {
  auto raw = parse_raw(source);
  EXPECT_TRUE(raw.has_value()) << "fixture does not parse: " << source;
  // If the fixture does not parse, a non-fatal failure is recorded and an empty list is returned,
  // so the caller sees no findings.
  if (!raw) return {};
  const RuleFunction function = kFunctions[static_cast<std::size_t>(rule)];
  // Online rows have neither function, so nothing runs and the result is empty.
  EXPECT_TRUE(function.entry != nullptr || function.file != nullptr) << "a network rule";
  CheckContext ctx(config, source, dialect);
  if (function.file != nullptr) function.file(ctx, raw->entries);
  if (function.entry != nullptr) {
    for (const RawEntry& entry : raw->entries) function.entry(ctx, entry);
  }
  // The diagnostics are moved out of the context before it is destroyed.
  return std::move(ctx.diagnostics);
}

std::string fixed_text(std::string_view source, const DiagnosticList& findings) {
  // The edits of all findings are applied in one pass; if they cannot be applied, the source comes
  // back unchanged, so the caller's comparison with the expected text fails as well.
  auto fixed = apply_edits_to_string(source, findings.all_edits());
  EXPECT_TRUE(fixed.has_value()) << "the fixes do not apply to: " << source;
  if (!fixed) return std::string(source);
  EXPECT_TRUE(parse_raw(*fixed).has_value()) << "the fixed text no longer parses: " << *fixed;
  return std::move(*fixed);
}

void expect_rule_cases(LintRule rule, Dialect dialect, std::span<const RuleCase> cases,
                       const RuleOptions& options) {
  // The case's options config is kept except for `ignore`, which is rebuilt so that only `rule`
  // can report.
  const LintConfig config = only_rules(std::span(&rule, 1), options.config);
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto found = run_checks(c.source, dialect, config);
    // ASSERT failures return from this whole function, so the remaining cases of the table are
    // skipped.
    ASSERT_TRUE(found.has_value()) << found.error().message;
    ASSERT_EQ(found->size(), c.findings.size());
    for (std::size_t i = 0; i < c.findings.size(); ++i) {
      const Diagnostic got = (*found)[i];
      const Finding& want = c.findings[i];
      SCOPED_TRACE(want.message);
      EXPECT_EQ(got.rule, rule);
      EXPECT_EQ(got.message, want.message);
      EXPECT_EQ(got.help, want.help);
      // The bounds are asserted before `substr` and `mark` slice the source with them.
      ASSERT_LE(got.start, got.end);
      ASSERT_LE(got.end, c.source.size());
      // A non-empty `marked` replaces the `span` check; an empty `marked` compares the span text,
      // which may itself be empty.
      if (want.marked.empty()) {
        EXPECT_EQ(c.source.substr(got.start, got.end - got.start), want.span);
      } else {
        EXPECT_EQ(mark(c.source, got.start, got.end), want.marked);
      }
      // When unset, a finding is expected to carry a fix exactly when its case gives a fixed text.
      EXPECT_EQ(got.fixable(), want.fixable.value_or(c.fixed != nullptr));
      // With this option each finding may carry at most one edit, and that edit must cover exactly
      // the reported range.
      if (options.fix_replaces_span) {
        ASSERT_LE(got.edits.size(), 1U);
        for (const TextEdit& edit : got.edits) {
          EXPECT_EQ(edit.start, got.start);
          EXPECT_EQ(edit.end, got.end);
        }
      }
    }
    // With no fixed text, no finding may carry an edit, and the fix and settle checks are skipped.
    if (c.fixed == nullptr) {
      EXPECT_TRUE(found->all_edits().empty()) << "a finding carries a fix";
      continue;
    }
    const std::string fixed = fixed_text(c.source, *found);
    EXPECT_EQ(fixed, c.fixed);
    // The re-check uses the caller's config, not the narrowed one; `run_rule` calls only this
    // rule's function anyway.
    if (c.settles && fixed != c.source) {
      const DiagnosticList again = run_rule(rule, fixed, dialect, options.config);
      for (std::size_t i = 0; i < again.size(); ++i) {
        ADD_FAILURE() << "the fixed text is reported again: " << again[i].message << " at "
                      << mark(fixed, again[i].start, again[i].end);
      }
    }
  }
}

}  // namespace citeforge::check::rule_harness

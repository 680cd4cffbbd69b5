// Running one check rule over a small fixture text and describing what it
// found, for the table-driven rule tests: each finding as one line
// "message | help | fixture with the span in [brackets]", and the text that
// the fixes of all findings produce.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "check/diagnostic.hpp"
#include "check/rules/rules.hpp"
#include "config/config.hpp"
#include "io/bib_parser.hpp"
#include "io/bib_reader.hpp"
#include "text/edit.hpp"

namespace citeforge::check::fixture {

// A finding with its own copies of the texts and edits.
struct Finding {
  std::string message;
  std::string help;
  std::vector<TextEdit> edits;
  std::size_t start = 0;
  std::size_t end = 0;
};

inline std::vector<Finding> to_findings(const DiagnosticList& list) {
  std::vector<Finding> findings;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Diagnostic d = list[i];
    findings.push_back({std::string(d.message), std::string(d.help),
                        std::vector<TextEdit>(d.edits.begin(), d.edits.end()), d.start, d.end});
  }
  return findings;
}

// Runs `rule` (an entry rule on every entry, or a file rule) over `source`.
template <class Rule>
std::vector<Finding> run_rule(Rule rule, std::string_view source, Dialect dialect = Dialect::BibTeX,
                              const LintConfig& config = LintConfig{}) {
  auto raw = parse_raw(source);
  EXPECT_TRUE(raw.has_value()) << "fixture does not parse: " << source;
  if (!raw) return {};
  CheckContext ctx(config, source, dialect);
  if constexpr (std::is_same_v<Rule, FileRuleFn>) {
    rule(ctx, raw->entries);
  } else {
    for (const RawEntry& entry : raw->entries) rule(ctx, entry);
  }
  return to_findings(ctx.diagnostics);
}

// One line per finding: "message | help | source with [span]".
inline std::vector<std::string> describe(const std::vector<Finding>& diagnostics,
                                         std::string_view source) {
  std::vector<std::string> lines;
  for (const Finding& d : diagnostics) {
    std::string marked(source.substr(0, d.start));
    marked += '[';
    marked += source.substr(d.start, d.end - d.start);
    marked += ']';
    marked += source.substr(d.end);
    lines.push_back(d.message + " | " + d.help + " | " + marked);
  }
  return lines;
}

// `source` with the edits of all findings applied; the result must parse.
inline std::string fixed_text(std::string_view source, const std::vector<Finding>& diagnostics) {
  std::vector<TextEdit> edits;
  for (const Finding& d : diagnostics) edits.insert(edits.end(), d.edits.begin(), d.edits.end());
  auto fixed = apply_edits_to_string(source, edits);
  EXPECT_TRUE(fixed.has_value()) << "edits do not apply to: " << source;
  if (!fixed) return std::string(source);
  EXPECT_TRUE(parse_raw(*fixed).has_value()) << "fixed text does not parse: " << *fixed;
  return *fixed;
}

// A fixture, the findings expected of it, and the text after its fixes
// (nullptr: the fixes, if any, leave it as it is). Unless `settles` is false,
// the fixed text must hold no further finding of the rule.
struct RuleCase {
  const char* name;
  const char* source;
  std::vector<std::string> findings;
  const char* fixed = nullptr;
  bool settles = true;
};

// Runs every case and compares findings and fixed text.
template <class Rule>
void expect_cases(Rule rule, const std::vector<RuleCase>& cases, Dialect dialect,
                  const LintConfig& config = LintConfig{}) {
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Finding> found = run_rule(rule, c.source, dialect, config);
    EXPECT_EQ(describe(found, c.source), c.findings);
    const std::string fixed = fixed_text(c.source, found);
    EXPECT_EQ(fixed, c.fixed != nullptr ? c.fixed : c.source);
    if (c.settles && fixed != c.source) {
      const std::vector<Finding> again = run_rule(rule, fixed, dialect, config);
      EXPECT_EQ(describe(again, fixed), std::vector<std::string>{}) << "after fixing";
    }
  }
}

}  // namespace citeforge::check::fixture

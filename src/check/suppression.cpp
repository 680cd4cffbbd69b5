/*
 * Reads each entry's citeforge-ignore field into a bitset of silenced rules and keeps the entries
 * that silence anything, sorted by start offset. silences and any_within then answer by binary
 * search over those entries, and without_silenced rebuilds a diagnostic list from the findings
 * that are not dropped, keeping their order.
 */
#include "check/suppression.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "base/utils.hpp"
#include "base/warning.hpp"
#include "check/rules/utils.hpp"

namespace citeforge::check {

std::bitset<kLintRuleCount> silenced_rules(std::string_view value, std::string_view key,
                                           bool warn) {
  std::bitset<kLintRuleCount> rules;
  std::size_t pos = 0;
  while (pos < value.size()) {
    // Any comma or blank ends a word; a run of separators gives empty words, skipped below, so
    // "BIB12,  BIB09" yields just two codes.
    const std::size_t end = value.find_first_of(", \t\r\n", pos);
    const std::string_view word =
        value.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    pos = end == std::string_view::npos ? value.size() : end + 1;
    if (word.empty()) continue;
    // "all" sets every rule bit, whatever other words follow.
    if (equals_ignore_ascii_case(word, "all")) {
      rules.set();
    } else if (const std::optional<LintRule> rule = lint_rule_from_code(word)) {
      rules.set(static_cast<std::size_t>(*rule));
    } else if (warn) {
      emit_warning(fmt::format("Warning: unknown rule `{}` in `{}` of entry `{}`\n", word,
                               kIgnoreField, key));
    }
  }
  return rules;
}

Suppressions::Suppressions(std::span<const RawEntry> entries, bool warn) {
  for (const RawEntry& entry : entries) {
    const std::optional<FieldText> text = field_text(entry, kIgnoreField);
    if (!text) continue;
    const std::bitset<kLintRuleCount> rules = silenced_rules(text->text, entry.key, warn);
    // Entries that silence nothing are not stored, so empty() also holds when every field names
    // only unknown codes.
    if (rules.any()) entries_.push_back({entry.span, rules});
  }
  // Both binary searches rely on this order; since entries do not overlap, the ends are in order
  // as well.
  std::ranges::sort(entries_, {}, [](const Silencing& s) { return s.entry.start; });
}

bool Suppressions::silences(std::size_t start, LintRule rule) const {
  // The last entry starting at or before `start`.
  auto after = std::upper_bound(
      entries_.begin(), entries_.end(), start,
      [](std::size_t offset, const Silencing& s) { return offset < s.entry.start; });
  if (after == entries_.begin()) return false;
  const Silencing& s = *(after - 1);
  // A start at or past that entry's end lies between entries and is not silenced.
  return start < s.entry.end && s.rules.test(static_cast<std::size_t>(rule));
}

bool Suppressions::any_within(std::size_t from, std::size_t to) const {
  // The first entry that ends after `from`; it overlaps [from, to) exactly when it also starts
  // before `to`.
  auto first = std::lower_bound(
      entries_.begin(), entries_.end(), from,
      [](const Silencing& s, std::size_t offset) { return s.entry.end <= offset; });
  return first != entries_.end() && first->entry.start < to;
}

DiagnosticList Suppressions::without_silenced(const DiagnosticList& list) const {
  DiagnosticList kept;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Diagnostic d = list[i];
    if (silences(d.start, d.rule)) continue;
    kept.add(d.rule, Span{static_cast<std::uint32_t>(d.start), static_cast<std::uint32_t>(d.end)},
             d.message, d.help, std::vector<TextEdit>(d.edits.begin(), d.edits.end()));
  }
  return kept;
}

}  // namespace citeforge::check

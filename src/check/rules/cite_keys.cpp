// Citation-key rules over the whole file. BIB08 duplicate_key: a key used by
// two entries; BIB40 key_case: keys that differ only in letter case, which
// some tools treat as one; BIB33 crossref_target: a `crossref` naming a key
// that no entry has.
#include <fmt/compile.h>
#include <fmt/format.h>

#include <string>
#include <string_view>

#include "check/rules/rules.hpp"
#include "check/rules/utils.hpp"

namespace citeforge::check {

void duplicate_key(CheckContext& ctx, std::span<const RawEntry> entries) {
  FirstSeenTable seen(entries.size());
  for (std::uint32_t i = 0; i < entries.size(); ++i) {
    const RawEntry& entry = entries[i];
    // Entries without a key share nothing, as in the resolved view.
    if (entry.key.empty()) continue;
    const auto same_key = [&](std::uint32_t j) { return entries[j].key == entry.key; };
    if (!seen.find_or_insert(text_hash(entry.key), i, same_key)) continue;
    ctx.report(LintRule::BIB08, entry.key_span,
               fmt::format(FMT_COMPILE("Duplicate key `{}`"), entry.key),
               "Use a unique key for every entry");
  }
}

void key_case(CheckContext& ctx, std::span<const RawEntry> entries) {
  // Lower-cased key -> the first key that produced it. Exact repetitions are
  // duplicate keys, not a case problem.
  FirstSeenTable first_spelling(entries.size());
  std::string lower;
  std::string other;
  for (std::uint32_t i = 0; i < entries.size(); ++i) {
    const RawEntry& entry = entries[i];
    lowercase_into(lower, entry.key);
    const auto same_lower = [&](std::uint32_t j) {
      lowercase_into(other, entries[j].key);
      return other == lower;
    };
    const std::optional<std::uint32_t> first =
        first_spelling.find_or_insert(text_hash(lower), i, same_lower);
    if (!first || entries[*first].key == entry.key) continue;
    ctx.report(LintRule::BIB40, entry.key_span,
               fmt::format(FMT_COMPILE("Cite key `{}` differs only in case from `{}`"), entry.key,
                           entries[*first].key),
               "Use distinct, non-confusable cite keys");
  }
}

void crossref_target(CheckContext& ctx, std::span<const RawEntry> entries) {
  FirstSeenTable keys(entries.size());
  for (std::uint32_t i = 0; i < entries.size(); ++i) {
    const std::string_view key = entries[i].key;
    (void)keys.find_or_insert(text_hash(key), i,
                              [&](std::uint32_t j) { return entries[j].key == key; });
  }
  for (const RawEntry& entry : entries) {
    const std::optional<FieldText> crossref = field_text(entry, "crossref");
    if (!crossref) continue;
    const std::string_view target = trim_unicode(crossref->text);
    if (target.empty()) continue;
    if (keys.find(text_hash(target), [&](std::uint32_t j) { return entries[j].key == target; })) {
      continue;
    }
    ctx.report(
        LintRule::BIB33, crossref->content,
        fmt::format(FMT_COMPILE("`crossref` points to `{}`, which isn't an entry in this file"),
                    target),
        "Fix the key, or add the missing entry");
  }
}

}  // namespace citeforge::check

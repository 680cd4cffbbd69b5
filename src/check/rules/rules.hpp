// The check rules, declared from the catalogue in check/lint_rule.def: an
// entry rule inspects one raw entry, a file rule all entries in source order.
// Both append their findings to the context and never fail; a value without
// the shape a rule needs is skipped by that rule. The network rules are run
// separately and have no function here.
//
// Also here: the helpers of single rule families that other parts of the
// program reuse (the title key, the article-number test, the page separator).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "check/diagnostic.hpp"
#include "config/lint_rule.hpp"
#include "io/bib_parser.hpp"

namespace citeforge::check {

using EntryRuleFn = void (*)(CheckContext& ctx, const RawEntry& entry);
using FileRuleFn = void (*)(CheckContext& ctx, std::span<const RawEntry> entries);

#define CF_DECLARE_Entry(name) void name(CheckContext& ctx, const RawEntry& entry);
#define CF_DECLARE_File(name) void name(CheckContext& ctx, std::span<const RawEntry> entries);
#define CF_DECLARE_Online(name)
#define CF_RULE(code, name, kind, summary) CF_DECLARE_##kind(name)
#include "config/lint_rule.def"
#undef CF_RULE
#undef CF_DECLARE_Entry
#undef CF_DECLARE_File
#undef CF_DECLARE_Online

// The title key: the alphanumeric characters of `text`, lower-cased, reduced
// to ASCII by canonical decomposition, concatenated ("Über die Natur!" gives
// "uberdienatur"). Two texts with equal non-empty keys count as the same title.
[[nodiscard]] std::string title_key(std::string_view text);
// `title_key` into `key`, replacing its content; reuses its storage.
void title_key_into(std::string& key, std::string_view text);

// How a `pages` value relates to an `eid`: a pages text of more than four
// bytes, all ASCII digits, is an article number rather than a page range.
enum class ArticleNumber : std::uint8_t {
  NotArticleNumber,
  WithoutEid,  // an article number and no eid
  EqualsEid,   // an article number equal to the eid (exactly)
  DiffersFromEid,
};
[[nodiscard]] ArticleNumber article_number_test(std::string_view pages,
                                                std::optional<std::string_view> eid);

// The separator of a page range "12-15": the byte range [first, second) of the
// non-digit run between two digit runs when that is the whole text.
struct TextRange {
  std::size_t start = 0;
  std::size_t end = 0;
};
[[nodiscard]] std::optional<TextRange> find_page_separator(std::string_view pages);

// The current year as the date rules see it: 1970 plus the whole days since
// 1970-01-01 UTC divided by the mean Gregorian year.
[[nodiscard]] std::int64_t year_of_day(std::int64_t days_since_epoch);
[[nodiscard]] std::int64_t current_year();

}  // namespace citeforge::check

// Fuzzes `check --fix`: on every text that parses, the fixed text parses
// into as many entries; `check` on it finds exactly the remaining findings,
// none of them fixable unless a rule is named as not settling; and fixing it
// once more changes nothing, or only inside the entries whose findings kept
// a fix.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/utils.hpp"
#include "check/fix.hpp"
#include "check/main.hpp"
#include "config/config.hpp"
#include "fuzz_support.hpp"
#include "io/bib_parser.hpp"

namespace {

using citeforge::fuzz::require;

// Fixes `text`, which parses, reading it anew: fixing takes the parse over.
citeforge::check::FixOutcome fix_fuzz_once(std::string_view text, citeforge::Dialect dialect,
                                           const citeforge::LintConfig& config) {
  auto raw = citeforge::parse_raw(text);
  require(raw.has_value(), "a text that parsed does not parse again");
  const citeforge::check::RuleRunner run =
      [&](std::string_view source, const citeforge::RawBibliography& parsed,
          const citeforge::LintConfig& lint, citeforge::check::RuleRound /*round*/,
          citeforge::check::FindingsSink& sink) {
        citeforge::check::run_rules(source, parsed, dialect, lint, sink);
      };
  auto outcome = citeforge::check::fix_to_fixed_point(text, std::move(*raw), config, run);
  require(outcome.has_value(), "fixing failed");
  return std::move(*outcome);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte picks the dialect and the settings that change fixes.
  const auto input = citeforge::fuzz::read_optioned_bib(data, size);
  if (!input) return 0;
  const std::uint8_t options = input->options;
  const std::string_view text = input->text;
  const citeforge::RawBibliography* raw = &input->raw;
  const citeforge::Dialect dialect =
      (options & 1) != 0 ? citeforge::Dialect::BibLaTeX : citeforge::Dialect::BibTeX;
  citeforge::LintConfig config;
  if ((options & 2) != 0) config.given_name_style = citeforge::NameStyle::Abbreviated;
  if ((options & 4) != 0) config.journal_abbreviation = citeforge::NameStyle::Full;
  if ((options & 8) != 0) config.page_range_separator = "-";

  const citeforge::check::FixOutcome first = fix_fuzz_once(text, dialect, config);
  const std::string fixed = first.text(text);
  auto fixed_raw = citeforge::parse_raw(fixed);
  require(fixed_raw.has_value(), "fixed text does not parse");
  require(fixed_raw->entries.size() == raw->entries.size(), "fixing changed the number of entries");

  auto remaining = citeforge::check::run_checks(fixed, dialect, config);
  require(remaining.has_value(), "fixed text does not parse for the checks");
  require(remaining->size() == first.remaining, "remaining count differs from a check");
  require(remaining->fixable_count() == 0 || !first.unsettled.empty(),
          "fixable findings remain though every rule settled");

  const citeforge::check::FixOutcome second = fix_fuzz_once(fixed, dialect, config);
  const std::string refixed = second.text(fixed);
  if (refixed == fixed) return 0;
  require(!first.unsettled.empty(), "a second fix changed a text that had settled");
  // The change must lie within the entries that still had a fixable finding.
  const auto mismatch =
      std::mismatch(fixed.begin(), fixed.end(), refixed.begin(), refixed.end());
  const std::size_t changed_from = static_cast<std::size_t>(mismatch.first - fixed.begin());
  std::size_t same_tail = 0;
  while (same_tail < fixed.size() - changed_from &&
         same_tail < refixed.size() - changed_from &&
         fixed[fixed.size() - 1 - same_tail] ==
             refixed[refixed.size() - 1 - same_tail]) {
    ++same_tail;
  }
  const std::size_t changed_to = fixed.size() - same_tail;
  std::size_t fixable_from = fixed.size();
  std::size_t fixable_to = 0;
  for (std::size_t i = 0; i < remaining->size(); ++i) {
    const citeforge::check::Diagnostic finding = (*remaining)[i];
    if (!finding.fixable()) continue;
    for (const citeforge::RawEntry& entry : fixed_raw->entries) {
      if (entry.span.start <= finding.start && finding.start <= entry.span.end) {
        fixable_from = std::min<std::size_t>(fixable_from, entry.span.start);
        fixable_to = std::max<std::size_t>(fixable_to, entry.span.end);
      }
    }
  }
  require(fixable_from <= changed_from && changed_to <= fixable_to,
          "a second fix changed text outside the entries with fixable findings");
  return 0;
}

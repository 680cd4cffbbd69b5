// `check --fix`: applying the rules' fixes to a text until nothing more can be
// fixed, and counting what that changed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/command_io.hpp"
#include "base/error.hpp"
#include "check/findings_sink.hpp"
#include "config/config.hpp"
#include "config/lint_rule.hpp"
#include "io/bib_parser.hpp"
#include "io/bib_reader.hpp"
#include "text/edit.hpp"

namespace citeforge::check {

// Fixing passes at most: a fix can uncover another finding (or have lost out
// to an overlapping one), which the next pass fixes; chains are short, the
// bound only ends fixes that keep undoing each other.
inline constexpr int kMaxFixPasses = 10;

// Whether the rules see the entries for the first time in a run: what they
// warn about an entry itself (an unknown code in its `citeforge-ignore`) is
// said only then.
enum class RuleRound : std::uint8_t { First, Again };

// Runs the rules that `config` leaves on over `source`, parsed as `raw`, into
// `sink`, as `check` does (with the file's dialect, and the network rules
// when they are asked for).
using RuleRunner =
    std::function<void(std::string_view source, const RawBibliography& raw,
                       const LintConfig& config, RuleRound round, FindingsSink& sink)>;

// Findings of one run, for a caller that sums several: with `--fix`, the
// fixable ones are those that were fixed.
struct CheckCounts {
  std::size_t total = 0;
  std::size_t fixable = 0;
};

// What fixing a text came to. It moves but does not copy: `replacements`
// view the texts in `storage`.
struct FixOutcome {
  FixOutcome() = default;
  FixOutcome(FixOutcome&&) = default;
  FixOutcome& operator=(FixOutcome&&) = default;
  FixOutcome(const FixOutcome&) = delete;
  FixOutcome& operator=(const FixOutcome&) = delete;

  // An entry whose text the fixes changed: where it was in the text as read,
  // and its fixed text.
  struct Replacement {
    Span entry;
    std::string_view text;
  };
  // The changed entries in source order; the fixed text is the text as read
  // with these replaced. The texts live in `storage`.
  std::vector<Replacement> replacements;
  std::deque<std::string> storage;
  // Findings of the text as read that the fixed text no longer has.
  std::size_t fixed = 0;
  // Findings of the fixed text: exactly what `check` on it reports.
  std::size_t remaining = 0;
  // Rules whose findings in the fixed text still carry a fix: their fixes
  // re-create what they fix (or undo each other), in catalogue order.
  std::vector<LintRule> unsettled;
  // A pass whose fixes would have made the text unreadable was discarded;
  // the fixed text is the text before it.
  bool discarded_unreadable = false;
  // The fixed text could not be written to the sink it was given for.
  bool write_failed = false;

  [[nodiscard]] bool changed() const { return !replacements.empty(); }
  // Writes the fixed text of `source`, the text that was fixed, to `out`;
  // false when a write fails.
  [[nodiscard]] bool write_text(std::string_view source, ByteSink& out) const;
  // The fixed text of `source`, the text that was fixed.
  [[nodiscard]] std::string text(std::string_view source) const;
};

// Applies the fixes of the findings in passes: each pass checks what the
// one before changed (the first pass: everything), re-reading each changed
// entry, and applies their fixes by the rules of `apply_edits`, until a pass
// changes nothing or `kMaxFixPasses` passes have run. `raw` is `source`
// parsed; its memory is used again. `run` runs the rules. With `write_to`,
// the fixed text is written there (see `FixOutcome::write_failed`) while the
// last findings are counted. Fails only with an edit that has invalid boundaries ("Invalid
// range boundaries (bug)").
[[nodiscard]] Result<FixOutcome> fix_to_fixed_point(std::string_view source, RawBibliography raw,
                                                    const LintConfig& config, const RuleRunner& run,
                                                    ByteSink* write_to = nullptr);

// The warnings for what fixing could not finish, each a line ending in a line
// feed: a discarded pass, and the rules whose fixes did not settle; empty
// when there is none.
[[nodiscard]] std::string unsettled_fixes_warning(const FixOutcome& outcome);

// `check --fix` on `path`, whose text `source` parses into `raw`: fixes it
// to a fixed point and replaces the file with the result (even when nothing
// changed) through a temporary file in the working directory, created before
// the fixed text is produced;
// prints "Found {n} error{s} ({k} fixed, {r} remaining).", k and r as in
// `FixOutcome` and n their sum, and the warnings of `unsettled_fixes_warning`.
// Exit status 1 when findings remain, else 0. On failure nothing is printed
// and the file stays as it was. With `counts`, n and k are added there
// instead of being printed.
[[nodiscard]] Result<int> run_fix_mode(const std::filesystem::path& path, std::string_view source,
                                       RawBibliography raw, const LintConfig& config,
                                       const RuleRunner& run, CommandIo io,
                                       CheckCounts* counts = nullptr);

// Replaces `path` with `source` after applying `edits` (overlapping ones
// dropped, see `apply_edits`), through a temporary file in the working
// directory that is created before the fixed text is produced. The file is
// rewritten even without edits. An edit boundary inside a character fails
// with "Invalid range boundaries (bug)" and leaves the file untouched.
[[nodiscard]] Result<void> write_fixes(const std::filesystem::path& path, std::string_view source,
                                       std::span<const TextEdit> edits);

}  // namespace citeforge::check

// The `check` command: runs the rule catalogue over one bibliography file and
// either prints a report of the findings or applies their fixes to the file.
#pragma once

#include <chrono>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "base/command_io.hpp"
#include "base/error.hpp"
#include "check/diagnostic.hpp"
#include "check/report.hpp"
#include "check/rules/online.hpp"
#include "config/config.hpp"
#include "io/bib_parser.hpp"
#include "io/bib_reader.hpp"

namespace citeforge::check {

// Receives the findings of one run in emission order, in parts, so that a
// consumer can finish with one batch of entries before later ones are
// checked: a file that has a finding for every entry then never holds all of
// them at once. Calls come from one thread.
class FindingsSink {
 public:
  virtual ~FindingsSink() = default;
  // Once, before any entry: the findings of the file rules, one list per
  // rule in catalogue order.
  virtual void file_findings(std::vector<DiagnosticList> findings) = 0;
  // For consecutive runs of entries in source order: the findings of the
  // entry rules on them, entry by entry.
  virtual void entry_findings(std::span<const RawEntry> entries,
                              const DiagnosticList& findings) = 0;
};

// Runs every rule that has a function and is not in `config.ignore` over the
// parsed `raw` text: the file rules in catalogue order, then for each entry in
// source order the entry rules in catalogue order. The rules run on all cores;
// the findings reach `sink` in that order all the same. The network rules are
// not run here.
void run_rules(std::string_view source, const RawBibliography& raw, Dialect dialect,
               const LintConfig& config, FindingsSink& sink);

// Parses `source` and runs the rules (see `run_rules`), returning all
// findings in emission order; a parse error is returned as the error. With
// `online`, the network rules that `config` does not ignore run too, and
// their findings follow the others.
[[nodiscard]] Result<DiagnosticList> run_checks(std::string_view source, Dialect dialect,
                                                const LintConfig& config,
                                                const OnlineAccess* online = nullptr);

// Replaces `path` with `source` after applying `edits` (overlapping ones
// dropped, see `apply_edits`), through a temporary file in the working
// directory that is created before the fixed text is produced. The file is
// rewritten even without edits. An edit boundary inside a character fails
// with "Invalid range boundaries (bug)" and leaves the file untouched.
[[nodiscard]] Result<void> write_fixes(const std::filesystem::path& path, std::string_view source,
                                       std::span<const TextEdit> edits);

// Where the network rules find their services and cache, and how long each
// of their requests may take; the program passes the defaults.
struct OnlineCheckSettings {
  net::OnlineSettings net;
  std::chrono::milliseconds timeout = kOnlineRequestTimeout;
};

// `citeforge check [--fix] [--online] FILE`. Without `fix`, prints every
// finding sorted by position, then the summary; with `fix`, applies all fixes
// and prints the fix summary. Exit status 1 when findings remain (all of them
// in report mode, the unfixable ones with `fix`), else 0. Reading,
// configuration and parse errors are returned before anything is printed or
// written. With `online`, the network rules run as well (see
// `run_online_checks`); a network problem is a finding or nothing, never an
// error of the command. Without `fix`, `report_options` chooses the form of the report
// (see `write_report`); the exit status does not depend on it.
[[nodiscard]] Result<int> run_check_command(const std::filesystem::path& input, Dialect dialect,
                                            bool fix, bool online, const ConfigLayers& base,
                                            CommandIo io, OnlineCheckSettings online_settings = {});

// Findings of one run, for a caller that sums several.
struct CheckCounts {
  std::size_t total = 0;
  std::size_t fixable = 0;
};

// How one run of the check command names its input and shows its outcome.
struct CheckTarget {
  std::string name;  // in the report: the path as typed, or how standard input is called
  // Standard input's text, checked in place of the file's: with `fix`, the
  // fixed text goes to `io.out` and the fix summary to `io.err`.
  const std::string* text = nullptr;
  const ReportPalette* palette = &kColourPalette;
  // When set, the counts are added here and no summary line is printed.
  CheckCounts* counts = nullptr;
  // The form of the report; a machine-readable one replaces the text report
  // and its summary (never given together with `fix`).
  ReportOptions report{};
};

// `run_check_command` for `target`.
[[nodiscard]] Result<int> run_check_command(const std::filesystem::path& input, Dialect dialect,
                                            bool fix, bool online, const ConfigLayers& base,
                                            CommandIo io, OnlineCheckSettings online_settings,
                                            const CheckTarget& target);

}  // namespace citeforge::check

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
#include "check/findings_sink.hpp"
#include "check/fix.hpp"
#include "check/report.hpp"
#include "check/rules/online.hpp"
#include "config/config.hpp"
#include "io/bib_parser.hpp"
#include "io/bib_reader.hpp"

namespace citeforge::check {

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

// Where the network rules find their services and cache, and how long each
// of their requests may take; the program passes the defaults.
struct OnlineCheckSettings {
  net::OnlineSettings net;
  std::chrono::milliseconds timeout = kOnlineRequestTimeout;
};

// `citeforge check [--fix] [--online] FILE`. Without `fix`, prints every
// finding sorted by position, then the summary; with `fix`, fixes the file
// to a fixed point and prints the fix summary (see `run_fix_mode`). Exit
// status 1 when findings remain (in the file as read in report mode, in the
// fixed file with `fix`), else 0. Reading,
// configuration and parse errors are returned before anything is printed or
// written. With `online`, the network rules run as well (see
// `run_online_checks`); a network problem is a finding or nothing, never an
// error of the command. Without `fix`, `report_options` chooses the form of the report
// (see `write_report`); the exit status does not depend on it.
[[nodiscard]] Result<int> run_check_command(const std::filesystem::path& input, Dialect dialect,
                                            bool fix, bool online, const ConfigLayers& base,
                                            CommandIo io, OnlineCheckSettings online_settings = {});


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

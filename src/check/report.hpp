// Machine-readable forms of the `check` report (JSON, GitHub workflow
// annotations, SARIF) and the per-rule statistics, written from the findings
// of one file.
//
// Findings appear in the order of the terminal report: sorted stably by start.
// Lines and columns are 1-based as the terminal report shows them, and an end
// column is the column just past the span (the span is half-open). JSON and
// GitHub annotations count columns in bytes like the terminal report; SARIF
// counts them in Unicode code points, the unit it declares, and gives the
// exact byte range beside them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "check/diagnostic.hpp"

namespace citeforge::check {

enum class ReportFormat : std::uint8_t { Text, Json, Github, Sarif };

// The spellings of `--output-format`, in the enumeration's order.
inline constexpr std::array<std::string_view, 4> kReportFormatNames = {"text", "json", "github",
                                                                       "sarif"};

[[nodiscard]] std::optional<ReportFormat> report_format_from(std::string_view name);

// How the findings of a report run are shown.
struct ReportOptions {
  ReportFormat format = ReportFormat::Text;
  // A count per rule instead of the findings themselves.
  bool statistics = false;

  // Whether the findings are written by `write_report` rather than rendered
  // one by one as the terminal report.
  [[nodiscard]] bool machine() const { return statistics || format != ReportFormat::Text; }
};

// Writes the report of `findings` (in emission order) over `source`, naming
// the file `path`, as `options` asks (see `ReportOptions::machine`).
// `--statistics` prints one line per rule that found something, most findings
// first, then the summary of the terminal report; with the JSON format, an
// array of per-rule counts instead. Returns the number of findings.
std::size_t write_report(const ReportOptions& options, std::ostream& out, std::string_view source,
                         std::string_view path, const DiagnosticList& findings);

// GitHub's escaping of a workflow command's message ("%", CR, LF) and, with
// `property`, of a property value (also ":" and ",").
[[nodiscard]] std::string github_escape(std::string_view text, bool property);

// `path` as a SARIF artifact URI: percent-encoded, and for an absolute path a
// `file://` URI.
[[nodiscard]] std::string artifact_uri(std::string_view path);

}  // namespace citeforge::check

/*
 * Writes the machine-readable check reports and the per-rule statistics. `write_report` wraps the
 * stream in a `ChunkedOut` buffer and hands it to one writer. Each writer appends to the buffer's
 * `text` and calls `maybe_flush` after every finding, so only about one chunk is held at a time.
 * The per-finding writers walk the findings in `report_order` and turn byte offsets into lines and
 * columns through one `SourceLines` per report. JSON values are pretty-printed, then re-indented
 * by `append_indented` so they nest inside outer brackets written by hand.
 */
#include "check/report.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>
#include <nlohmann/json.hpp>
#include <vector>

#include "base/error.hpp"

namespace citeforge::check {
namespace {

// Member order matters to people reading a report, so objects keep the order
// their members were added in.
using OrderedJson = nlohmann::ordered_json;

// The `$schema` value written at the top of every SARIF log.
constexpr std::string_view kSarifSchema =
    "https://docs.oasis-open.org/sarif/sarif/v2.1.0/errata01/os/schemas/sarif-schema-2.1.0.json";

// Report text goes out in chunks of about this size, so that the report of a
// file with a finding on every entry never sits in memory as a whole.
constexpr std::size_t kReportOutChunk = 1 << 16;

// Buffers report text: writers append to `text` directly, and the destructor writes whatever is
// left. It is not copyable because two copies would each write the same buffered text to the one
// stream.
class ChunkedOut {
 public:
  // The extra 4096 bytes leave room for the finding that crosses the threshold, so the buffer
  // usually does not reallocate before it flushes.
  explicit ChunkedOut(std::ostream& out) : out_(out) { text.reserve(kReportOutChunk + 4096); }
  ~ChunkedOut() { flush(); }
  ChunkedOut(const ChunkedOut&) = delete;
  ChunkedOut& operator=(const ChunkedOut&) = delete;

  // Called after each finding.
  void maybe_flush() {
    // Flushes only once at least 65536 bytes have piled up; a single long finding can push the
    // buffer past that.
    if (text.size() >= kReportOutChunk) flush();
  }
  void flush() {
    out_.write(text.data(), static_cast<std::streamsize>(text.size()));
    text.clear();
  }

  std::string text;

 private:
  std::ostream& out_;
};

// The findings' positions in report order: by start, equal starts in
// emission order (the terminal report's order).
std::vector<std::uint32_t> report_order(const DiagnosticList& findings) {
  // Starts as the identity permutation, so the stable sort keeps emission order among equal
  // starts, e.g. starts [10, 4, 10] give order [1, 0, 2].
  std::vector<std::uint32_t> order(findings.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return findings.start_of(a) < findings.start_of(b);
  });
  return order;
}

// A half-open byte range as lines and columns, 1-based.
struct LineSpan {
  std::size_t line = 0;
  std::size_t column = 0;
  std::size_t end_line = 0;
  std::size_t end_column = 0;
  // The columns counted in code points rather than bytes.
  std::size_t char_column = 0;
  std::size_t end_char_column = 0;
};

// Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), i.e. one per code point:
// "aé" is 3 bytes but 2 code points.
std::size_t report_code_points(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0U) != 0x80U;
  }));
}

// Positions are zero-based and the byte column is an offset from `line_start`, hence the +1s. The
// code-point column counts the line's prefix, so `x` in the line "éx" gets column 3 but
// char_column 2.
LineSpan line_span(SourceLines& lines, std::size_t start, std::size_t end) {
  const SourceLines::Position from = lines.position(start);
  const SourceLines::Position to = lines.position_after(from, start, end);
  const std::string_view text = lines.text();
  return {.line = from.line + 1,
          .column = from.column + 1,
          .end_line = to.line + 1,
          .end_column = to.column + 1,
          .char_column = report_code_points(text.substr(from.line_start, from.column)) + 1,
          .end_char_column = report_code_points(text.substr(to.line_start, to.column)) + 1};
}

// `dumped` (a pretty-printed JSON value) with every line but the first
// indented by `indent` spaces; the first too with `indent_first`.
void append_indented(std::string& out, std::string_view dumped, std::size_t indent,
                     bool indent_first) {
  // Indents after each newline and adds no trailing newline. The first line is left unindented
  // when the caller has already written a key on the same line.
  if (indent_first) out.append(indent, ' ');
  std::size_t from = 0;
  for (std::size_t feed = dumped.find('\n'); feed != std::string_view::npos;
       feed = dumped.find('\n', from)) {
    out += dumped.substr(from, feed + 1 - from);
    out.append(indent, ' ');
    from = feed + 1;
  }
  out += dumped.substr(from);
}

// Diagnostic texts come from valid UTF-8; a stray byte must still not end
// the report with an exception.
std::string dump_json(const OrderedJson& value) {
  return value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Members come out in this fixed order with byte columns and byte offsets. "fix" is null for an
// unfixable finding, else an object whose edits each carry their own span.
OrderedJson json_finding(const Diagnostic& diagnostic, SourceLines& lines, std::string_view path) {
  const LintRuleInfo& rule = rule_info(diagnostic.rule);
  const LineSpan span = line_span(lines, diagnostic.start, diagnostic.end);
  OrderedJson finding = {{"code", rule.code},
                         {"name", rule.name},
                         {"message", diagnostic.message},
                         {"help", diagnostic.help},
                         {"file", path},
                         {"line", span.line},
                         {"column", span.column},
                         {"end_line", span.end_line},
                         {"end_column", span.end_column},
                         {"offset", diagnostic.start},
                         {"end_offset", diagnostic.end}};
  if (!diagnostic.fixable()) {
    finding["fix"] = nullptr;
    return finding;
  }
  OrderedJson edits = OrderedJson::array();
  for (const TextEdit& edit : diagnostic.edits) {
    const LineSpan at = line_span(lines, edit.start, edit.end);
    edits.push_back({{"line", at.line},
                     {"column", at.column},
                     {"end_line", at.end_line},
                     {"end_column", at.end_column},
                     {"offset", edit.start},
                     {"end_offset", edit.end},
                     {"replacement", edit.replacement}});
  }
  finding["fix"] = {{"edits", std::move(edits)}};
  return finding;
}

void write_json(ChunkedOut& out, std::string_view source, std::string_view path,
                const DiagnosticList& findings) {
  // An empty report is the compact "[]" rather than an array opened and closed on separate lines.
  if (findings.empty()) {
    out.text += "[]\n";
    return;
  }
  SourceLines lines(source);
  out.text += "[\n";
  bool first = true;
  for (const std::uint32_t index : report_order(findings)) {
    // The separator goes before every element but the first, so the array never ends with a comma.
    if (!first) out.text += ",\n";
    first = false;
    append_indented(out.text, dump_json(json_finding(findings[index], lines, path)), 2, true);
    out.maybe_flush();
  }
  out.text += "\n]\n";
}

void write_github(ChunkedOut& out, std::string_view source, std::string_view path,
                  const DiagnosticList& findings) {
  SourceLines lines(source);
  // The path goes into the `file=` property, so ":" and "," are escaped as well. The title is
  // escaped the same way, while the message keeps them.
  const std::string file = github_escape(path, true);
  for (const std::uint32_t index : report_order(findings)) {
    const Diagnostic diagnostic = findings[index];
    const LintRuleInfo& rule = rule_info(diagnostic.rule);
    const LineSpan span = line_span(lines, diagnostic.start, diagnostic.end);
    // One `::error` workflow command per finding; its columns count bytes like the JSON report.
    fmt::format_to(std::back_inserter(out.text),
                   "::error file={},line={},col={},endLine={},endColumn={},title={}::{}\n", file,
                   span.line, span.column, span.end_line, span.end_column,
                   github_escape(fmt::format("{} ({})", rule.code, rule.name), true),
                   github_escape(diagnostic.message, false));
    out.maybe_flush();
  }
}

// Lists every rule in catalogue order. `sarif_result` uses the rule's enumeration value as
// "ruleIndex", which points into this array only while `kLintRules` follows the enumeration's
// order.
OrderedJson sarif_tool() {
  OrderedJson rules = OrderedJson::array();
  for (const LintRuleInfo& rule : kLintRules) {
    rules.push_back({{"id", rule.code},
                     {"name", rule.name},
                     {"shortDescription", {{"text", rule.summary}}},
                     {"defaultConfiguration", {{"level", "error"}}}});
  }
  return {{"driver",
           {{"name", "citeforge"}, {"version", CITEFORGE_VERSION}, {"rules", std::move(rules)}}}};
}

// Columns are in code points to match the declared column kind, with the byte range beside them:
// start 5 and end 9 give byteLength 4.
OrderedJson sarif_region(const LineSpan& span, std::size_t start, std::size_t end) {
  return {{"startLine", span.line},   {"startColumn", span.char_column},
          {"endLine", span.end_line}, {"endColumn", span.end_char_column},
          {"byteOffset", start},      {"byteLength", end - start}};
}

OrderedJson sarif_result(const Diagnostic& diagnostic, SourceLines& lines,
                         const OrderedJson& artifact) {
  const LineSpan span = line_span(lines, diagnostic.start, diagnostic.end);
  // The help line is part of the message: viewers show the message alone.
  OrderedJson result = {
      {"ruleId", rule_code(diagnostic.rule)},
      {"ruleIndex", static_cast<std::size_t>(diagnostic.rule)},
      {"level", "error"},
      {"message", {{"text", fmt::format("{}\nhelp: {}", diagnostic.message, diagnostic.help)}}},
      {"locations", OrderedJson::array(
                        {{{"physicalLocation",
                           {{"artifactLocation", artifact},
                            {"region", sarif_region(span, diagnostic.start, diagnostic.end)}}}}})}};
  // An unfixable result has no "fixes" member at all, unlike the JSON report's null.
  if (!diagnostic.fixable()) return result;
  OrderedJson replacements = OrderedJson::array();
  for (const TextEdit& edit : diagnostic.edits) {
    replacements.push_back(
        {{"deletedRegion", {{"byteOffset", edit.start}, {"byteLength", edit.end - edit.start}}},
         {"insertedContent", {{"text", edit.replacement}}}});
  }
  // All of a finding's edits form one fix with one artifact change, described by the help text.
  result["fixes"] = OrderedJson::array(
      {{{"description", {{"text", diagnostic.help}}},
        {"artifactChanges", OrderedJson::array({{{"artifactLocation", artifact},
                                                 {"replacements", std::move(replacements)}}})}}});
  return result;
}

void write_sarif(ChunkedOut& out, std::string_view source, std::string_view path,
                 const DiagnosticList& findings) {
  // The outer object is written by hand so the results can be streamed one by one; "{{" and "}}"
  // are fmt's escapes for literal braces.
  fmt::format_to(std::back_inserter(out.text),
                 "{{\n  \"$schema\": \"{}\",\n  \"version\": \"2.1.0\",\n  \"runs\": [\n    {{\n"
                 "      \"tool\": ",
                 kSarifSchema);
  // The first line stays unindented because it follows `"tool": ` on the same line.
  append_indented(out.text, dump_json(sarif_tool()), 6, false);
  out.text += ",\n      \"columnKind\": \"unicodeCodePoints\",\n      \"results\": [";
  // Built once and copied into every result.
  const OrderedJson artifact = {{"uri", artifact_uri(path)}};
  SourceLines lines(source);
  bool first = true;
  for (const std::uint32_t index : report_order(findings)) {
    out.text += first ? "\n" : ",\n";
    first = false;
    append_indented(out.text, dump_json(sarif_result(findings[index], lines, artifact)), 8, true);
    out.maybe_flush();
  }
  // With no findings, the results array closes right after its "[" and prints as "results": [].
  // Otherwise it closes on its own line at the array's indentation.
  out.text += first ? "]\n    }\n  ]\n}\n" : "\n      ]\n    }\n  ]\n}\n";
}

// One slot per rule in catalogue order, indexed by the enumeration value. Empty slots are dropped,
// then a stable sort by total puts the most findings first: totals A=3, B=0, C=3, D=5 give D, A,
// C.
void write_statistics(ChunkedOut& out, const DiagnosticList& findings, bool json) {
  struct Count {
    LintRule rule;
    std::size_t total = 0;
    std::size_t fixable = 0;
  };
  std::vector<Count> counts;
  counts.reserve(kLintRuleCount);
  for (const LintRuleInfo& rule : kLintRules) counts.push_back({rule.rule});
  for (std::size_t i = 0; i < findings.size(); ++i) {
    const Diagnostic diagnostic = findings[i];
    Count& count = counts[static_cast<std::size_t>(diagnostic.rule)];
    ++count.total;
    if (diagnostic.fixable()) ++count.fixable;
  }
  std::erase_if(counts, [](const Count& count) { return count.total == 0; });
  // Most findings first; ties in catalogue order.
  std::stable_sort(counts.begin(), counts.end(),
                   [](const Count& a, const Count& b) { return a.total > b.total; });

  if (json) {
    OrderedJson rows = OrderedJson::array();
    for (const Count& count : counts) {
      const LintRuleInfo& rule = rule_info(count.rule);
      rows.push_back({{"code", rule.code},
                      {"name", rule.name},
                      {"count", count.total},
                      {"fixable", count.fixable}});
    }
    out.text += dump_json(rows);
    out.text += '\n';
    return;
  }
  // The width is the digit count of the largest total, which sorts first, so every count is
  // right-aligned: with 120 largest, 7 prints as "  7".
  const std::size_t width = counts.empty() ? 1 : fmt::formatted_size("{}", counts.front().total);
  for (const Count& count : counts) {
    const LintRuleInfo& rule = rule_info(count.rule);
    // "[*]" marks a rule with at least one fixable finding; the three spaces keep the codes and
    // names aligned otherwise.
    fmt::format_to(std::back_inserter(out.text), "{:>{}}  {}  {} {}\n", count.total, width,
                   rule.code, count.fixable > 0 ? "[*]" : "   ", rule.name);
  }
  // Only the text form ends with the terminal report's summary line; the JSON form ends after its
  // array.
  out.text += report_summary(findings.size(), findings.fixable_count());
}

}  // namespace

// A name's index becomes the enumeration value, e.g. "github" is index 2 and gives Github; an
// unknown name gives nullopt.
std::optional<ReportFormat> report_format_from(std::string_view name) {
  for (std::size_t i = 0; i < kReportFormatNames.size(); ++i) {
    if (kReportFormatNames[i] == name) return static_cast<ReportFormat>(i);
  }
  return std::nullopt;
}

std::size_t write_report(const ReportOptions& options, std::ostream& out, std::string_view source,
                         std::string_view path, const DiagnosticList& findings) {
  {
    // The inner block ends the buffer's life, so its destructor writes the remaining text before
    // the stream is flushed.
    ChunkedOut chunked(out);
    if (options.statistics) {
      write_statistics(chunked, findings, options.format == ReportFormat::Json);
    } else {
      switch (options.format) {
        case ReportFormat::Json:
          write_json(chunked, source, path, findings);
          break;
        case ReportFormat::Github:
          write_github(chunked, source, path, findings);
          break;
        case ReportFormat::Sarif:
          write_sarif(chunked, source, path, findings);
          break;
        // Text without statistics is not a machine format and is rendered elsewhere, so reaching
        // this case is treated as an internal error.
        case ReportFormat::Text:
          internal_error("the terminal report is rendered as the rules run");
      }
    }
  }
  out.flush();
  // Returns the number of findings whatever the format, including findings that are only counted
  // in statistics.
  return findings.size();
}

// Each character is mapped once, so "%25" is never escaped again. With `property`, "a:b,c" becomes
// "a%3Ab%2Cc"; without it, the text is unchanged.
std::string github_escape(std::string_view text, bool property) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '%':
        escaped += "%25";
        break;
      case '\r':
        escaped += "%0D";
        break;
      case '\n':
        escaped += "%0A";
        break;
      case ':':
        escaped += property ? "%3A" : ":";
        break;
      case ',':
        escaped += property ? "%2C" : ",";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

std::string artifact_uri(std::string_view path) {
  std::string uri = path.starts_with('/') ? "file://" : "";
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    // RFC 3986 unreserved characters and the path separator stay as they are.
    const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                       (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' ||
                       c == '~' || c == '/';
    if (plain) {
      uri += c;
    } else {
      // Every other byte, including each byte of a multi-byte UTF-8 character, becomes "%" plus
      // two uppercase hex digits.
      fmt::format_to(std::back_inserter(uri), "%{:02X}", byte);
    }
  }
  return uri;
}

}  // namespace citeforge::check

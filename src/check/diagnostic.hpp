// Findings of the `check` command: the `Diagnostic` every rule produces, the
// list that stores them, the `CheckContext` rules append to, and the terminal
// rendering of a report.
//
// All positions are byte offsets into the unchanged source text, ranges are
// half-open. The rendering writes ANSI bold and colour sequences by default,
// also when standard output is not a terminal, so that a report is the same
// bytes wherever it goes; the caller may ask for a plain one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/config.hpp"
#include "config/lint_rule.hpp"
#include "io/bib_parser.hpp"
#include "io/bib_reader.hpp"
#include "text/edit.hpp"

namespace citeforge::check {

// One finding, as read from a `DiagnosticList`: the views point into the list
// and stay valid while it lives unchanged. `start` <= `end` delimit the
// reported span. A diagnostic with at least one edit is fixable; its edits are
// meant to be applied together (a field removal with a rename, for instance).
struct Diagnostic {
  std::string_view message;  // one line, shown after the code
  std::string_view help;     // starts with an imperative verb
  std::span<const TextEdit> edits;
  std::size_t start = 0;
  std::size_t end = 0;
  LintRule rule = LintRule::BIB01;

  [[nodiscard]] bool fixable() const { return !edits.empty(); }
};

// Diagnostics in the order they were added. A large file can have a finding
// for every entry, so texts and edits are kept in shared blocks rather than
// in separate allocations per finding, records in fixed-size chunks that
// never move, and a help text equal to the one before it is stored once.
class DiagnosticList {
 public:
  void add(LintRule rule, Span span, std::string_view message, std::string_view help,
           std::vector<TextEdit> edits);
  // Appends every diagnostic of `other`, keeping their order.
  void append(const DiagnosticList& other);
  // The same, taking over the texts of `other`, which is left empty.
  void append(DiagnosticList&& other);
  void clear();

  [[nodiscard]] std::size_t size() const { return size_; }
  [[nodiscard]] bool empty() const { return size_ == 0; }
  [[nodiscard]] Diagnostic operator[](std::size_t index) const;
  // `(*this)[index].start`, without building the views.
  [[nodiscard]] std::size_t start_of(std::size_t index) const {
    return chunks_[index >> kChunkBits][index & (kChunkSize - 1)].start;
  }
  [[nodiscard]] std::size_t fixable_count() const { return fixable_; }
  // The edits of all diagnostics, in the order the diagnostics were added.
  [[nodiscard]] std::span<const TextEdit> all_edits() const { return edits_; }

 private:
  // Where a text is: block, offset in it, size.
  struct TextRef {
    std::uint32_t block = 0;
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
  };
  struct Record {
    std::uint32_t start;
    std::uint32_t end;
    TextRef message;
    std::uint32_t help;  // index into helps_
    std::uint32_t edits_begin;
    std::uint16_t edits_count;
    LintRule rule;
  };
  static constexpr std::size_t kChunkBits = 12;
  static constexpr std::size_t kChunkSize = std::size_t{1} << kChunkBits;

  [[nodiscard]] TextRef store(std::string_view text);
  void push_record(const Record& record);
  [[nodiscard]] std::string_view text(TextRef ref) const;

  std::vector<std::vector<Record>> chunks_;  // each holds up to kChunkSize records
  std::size_t size_ = 0;
  std::size_t fixable_ = 0;
  std::vector<std::string> blocks_;  // texts; a block never reallocates
  std::vector<TextRef> helps_;       // help texts, each different from the one before
  std::vector<TextEdit> edits_;
};

// What a rule gets besides the entry (or all entries): the file's settings and
// text, and the list it appends its findings to.
struct CheckContext {
  DiagnosticList diagnostics;
  const LintConfig& config;
  std::string_view source;  // the whole text the raw bibliography points into
  Dialect dialect;

  CheckContext(const LintConfig& lint_config, std::string_view source_text, Dialect file_dialect)
      : config(lint_config), source(source_text), dialect(file_dialect) {}

  // Appends a finding of `rule` over `span`.
  void report(LintRule rule, Span span, std::string_view message, std::string_view help,
              std::vector<TextEdit> edits = {}) {
    diagnostics.add(rule, span, message, help, std::move(edits));
  }
};

// Finds the lines of a text for the report: 0-based line numbers and byte
// columns of offsets, and line texts. Lines are split at line feeds; a
// carriage return before a line feed is not part of the line, and a final
// line feed does not start another line. It remembers the last position it
// computed, so a pass over offsets in rising order costs one pass over the text.
class SourceLines {
 public:
  explicit SourceLines(std::string_view text) : text_(text) {}

  struct Position {
    std::size_t line = 0;
    std::size_t column = 0;
    std::size_t line_start = 0;  // offset of the line's first byte
  };
  [[nodiscard]] Position position(std::size_t offset);
  // The position of `offset`, found from `from`, the position of `from_offset`
  // <= `offset`, by looking only at the text between them.
  [[nodiscard]] Position position_after(Position from, std::size_t from_offset,
                                        std::size_t offset) const;

  [[nodiscard]] std::string_view text() const { return text_; }
  // The offset one past the last byte of the line starting at `line_start`
  // (its line feed, or the end of the text).
  [[nodiscard]] std::size_t line_end(std::size_t line_start) const;
  // The start of the line before the one starting at `line_start` (> 0).
  [[nodiscard]] std::size_t previous_line_start(std::size_t line_start) const;
  // The text of the line starting at `line_start`, without CR LF.
  [[nodiscard]] std::string_view line_text(std::size_t line_start) const;

 private:
  std::string_view text_;
  Position cached_;
  std::size_t cached_offset_ = 0;
};

// The escape sequences of a report: bold, its end, the three colours and the
// end of a colour. The plain palette leaves them all empty.
struct ReportPalette {
  std::string_view bold;
  std::string_view reset;
  std::string_view red;
  std::string_view cyan;
  std::string_view blue;
  std::string_view default_colour;
};
inline constexpr ReportPalette kColourPalette{"\x1b[1m",  "\x1b[0m",  "\x1b[31m",
                                              "\x1b[36m", "\x1b[34m", "\x1b[39m"};
inline constexpr ReportPalette kPlainPalette{};

// Appends one diagnostic as the report shows it: header with code, fix mark
// and message, the "-->" location `path:line:column`, the source excerpt with
// its gutter and carets, and the help line.
void render_diagnostic(std::string& out, const Diagnostic& diagnostic, SourceLines& lines,
                       std::string_view path, const ReportPalette& palette = kColourPalette);

// The closing lines of a report: "\nFound {n} error{s}.\n", then the
// fixable line when some diagnostics carry edits.
[[nodiscard]] std::string report_summary(std::size_t total, std::size_t fixable,
                                         const ReportPalette& palette = kColourPalette);
// The line printed after `--fix`.
[[nodiscard]] std::string fix_summary(std::size_t total, std::size_t fixed);

}  // namespace citeforge::check

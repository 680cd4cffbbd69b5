#include "check/diagnostic.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace citeforge::check {
namespace {

constexpr std::string_view kBold = "\x1b[1m";
constexpr std::string_view kReset = "\x1b[0m";
constexpr std::string_view kRed = "\x1b[31m";
constexpr std::string_view kCyan = "\x1b[36m";
constexpr std::string_view kBlue = "\x1b[34m";
constexpr std::string_view kDefaultColour = "\x1b[39m";

// Texts of diagnostics are packed into blocks of this size.
constexpr std::size_t kTextBlockSize = 1 << 16;

void append_coloured(std::string& out, std::string_view colour, std::string_view text) {
  out += colour;
  out += text;
  out += kDefaultColour;
}

void append_bold(std::string& out, std::string_view text) {
  out += kBold;
  out += text;
  out += kReset;
}

void append_bold_coloured(std::string& out, std::string_view colour, std::string_view text) {
  out += kBold;
  append_coloured(out, colour, text);
  out += kReset;
}

std::size_t decimal_digits(std::size_t value) {
  std::size_t digits = 1;
  while (value >= 10) {
    value /= 10;
    ++digits;
  }
  return digits;
}

// Reports hold several numbers per finding; this skips format-string parsing.
void append_number(std::string& out, std::size_t value) {
  const fmt::format_int digits(value);
  out.append(digits.data(), digits.size());
}

// The gutter of lines without a number: the opening and closing lines of an
// excerpt and the start of a marker line.
void append_empty_gutter(std::string& out, std::size_t width) {
  out.append(width + 1, ' ');
  append_coloured(out, kBlue, "|");
}

// Counts eight bytes at a time: the report walks the whole text this way.
std::size_t count_line_feeds(std::string_view text) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
  std::size_t count = 0;
  std::size_t pos = 0;
  for (; pos + 8 <= text.size(); pos += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + pos, 8);
    word ^= kOnes * '\n';  // line feeds become zero bytes
    // The high bit of each byte is set exactly where the byte is not zero.
    const std::uint64_t nonzero = ((word & kLow7) + kLow7) | word;
    // Only high bits remain; shifted down and summed by one multiplication
    // (no popcount instruction in the baseline instruction set).
    count += static_cast<std::size_t>((((~nonzero & ~kLow7) >> 7) * kOnes) >> 56);
  }
  for (; pos < text.size(); ++pos) count += text[pos] == '\n' ? 1 : 0;
  return count;
}

}  // namespace

DiagnosticList::TextRef DiagnosticList::store(std::string_view text) {
  if (blocks_.empty() || blocks_.back().size() + text.size() > blocks_.back().capacity()) {
    blocks_.emplace_back();
    blocks_.back().reserve(std::max(kTextBlockSize, text.size()));
  }
  std::string& block = blocks_.back();
  const TextRef ref{static_cast<std::uint32_t>(blocks_.size() - 1),
                    static_cast<std::uint32_t>(block.size()),
                    static_cast<std::uint32_t>(text.size())};
  block += text;
  return ref;
}

std::string_view DiagnosticList::text(TextRef ref) const {
  return std::string_view(blocks_[ref.block]).substr(ref.offset, ref.size);
}

void DiagnosticList::add(LintRule rule, Span span, std::string_view message, std::string_view help,
                         std::vector<TextEdit> edits) {
  const TextRef message_ref = store(message);
  // A rule reporting many findings usually gives them all the same help.
  if (helps_.empty() || text(helps_.back()) != help) helps_.push_back(store(help));

  if ((size_ >> kChunkBits) == chunks_.size()) {
    chunks_.emplace_back();
    chunks_.back().reserve(kChunkSize);
  }
  chunks_[size_ >> kChunkBits].push_back(
      Record{.start = span.start,
             .end = span.end,
             .message = message_ref,
             .help = static_cast<std::uint32_t>(helps_.size() - 1),
             .edits_begin = static_cast<std::uint32_t>(edits_.size()),
             .edits_count = static_cast<std::uint16_t>(edits.size()),
             .rule = rule});
  ++size_;
  if (!edits.empty()) ++fixable_;
  std::move(edits.begin(), edits.end(), std::back_inserter(edits_));
}

void DiagnosticList::append(const DiagnosticList& other) {
  for (std::size_t i = 0; i < other.size(); ++i) {
    const Diagnostic diagnostic = other[i];
    add(diagnostic.rule,
        Span{static_cast<std::uint32_t>(diagnostic.start),
             static_cast<std::uint32_t>(diagnostic.end)},
        diagnostic.message, diagnostic.help,
        std::vector<TextEdit>(diagnostic.edits.begin(), diagnostic.edits.end()));
  }
}

void DiagnosticList::clear() {
  // Keep the first chunk and block: a list cleared for every entry then
  // allocates nothing once it has warmed up.
  if (!chunks_.empty()) {
    chunks_.resize(1);
    chunks_.front().clear();
  }
  if (!blocks_.empty()) {
    blocks_.resize(1);
    blocks_.front().clear();
  }
  helps_.clear();
  edits_.clear();
  size_ = 0;
  fixable_ = 0;
}

Diagnostic DiagnosticList::operator[](std::size_t index) const {
  const Record& record = chunks_[index >> kChunkBits][index & (kChunkSize - 1)];
  return Diagnostic{
      .message = text(record.message),
      .help = text(helps_[record.help]),
      .edits = std::span<const TextEdit>(edits_).subspan(record.edits_begin, record.edits_count),
      .start = record.start,
      .end = record.end,
      .rule = record.rule};
}

SourceLines::Position SourceLines::position(std::size_t offset) {
  if (offset >= cached_offset_) {
    cached_ = position_after(cached_, cached_offset_, offset);
  } else {
    cached_.line -= count_line_feeds(text_.substr(offset, cached_offset_ - offset));
    const std::size_t feed = offset == 0 ? std::string_view::npos : text_.rfind('\n', offset - 1);
    cached_.line_start = feed == std::string_view::npos ? 0 : feed + 1;
    cached_.column = offset - cached_.line_start;
  }
  cached_offset_ = offset;
  return cached_;
}

SourceLines::Position SourceLines::position_after(Position from, std::size_t from_offset,
                                                  std::size_t offset) const {
  const std::string_view between = text_.substr(from_offset, offset - from_offset);
  const std::size_t feeds = count_line_feeds(between);
  if (feeds > 0) {
    from.line += feeds;
    from.line_start = from_offset + between.rfind('\n') + 1;
  }
  from.column = offset - from.line_start;
  return from;
}

std::size_t SourceLines::line_end(std::size_t line_start) const {
  const std::size_t feed = text_.find('\n', line_start);
  return feed == std::string_view::npos ? text_.size() : feed;
}

std::size_t SourceLines::previous_line_start(std::size_t line_start) const {
  const std::size_t feed =
      line_start < 2 ? std::string_view::npos : text_.rfind('\n', line_start - 2);
  return feed == std::string_view::npos ? 0 : feed + 1;
}

std::string_view SourceLines::line_text(std::size_t line_start) const {
  std::size_t end = line_end(line_start);
  if (end < text_.size() && end > line_start && text_[end - 1] == '\r') --end;
  return text_.substr(line_start, end - line_start);
}

void render_diagnostic(std::string& out, const Diagnostic& diagnostic, SourceLines& lines,
                       std::string_view path) {
  const SourceLines::Position from = lines.position(diagnostic.start);
  const SourceLines::Position to = lines.position_after(from, diagnostic.start, diagnostic.end);
  const std::string_view text = lines.text();

  out += '\n';
  append_bold_coloured(out, kRed, rule_code(diagnostic.rule));
  if (diagnostic.fixable()) {
    out += " [";
    append_bold_coloured(out, kCyan, "*");
    out += ']';
  }
  out += ' ';
  append_bold(out, diagnostic.message);
  out += "\n ";
  append_coloured(out, kBlue, "-->");
  out += ' ';
  out += path;
  out += ':';
  append_number(out, from.line + 1);
  out += ':';
  append_number(out, from.column + 1);
  out += '\n';

  // One line of context on either side of the span: the line before the
  // first (if any) and the line after the last, if the text has one.
  std::size_t first_start = from.line_start;
  std::size_t first_number = from.line + 1;
  if (first_start > 0) {
    first_start = lines.previous_line_start(first_start);
    --first_number;
  }
  std::size_t last_number = to.line + 1;
  const std::size_t last_feed = lines.line_end(to.line_start);
  if (last_feed + 1 < text.size()) ++last_number;
  const std::size_t width = decimal_digits(last_number);

  append_empty_gutter(out, width);
  out += '\n';
  std::size_t line_start = first_start;
  for (std::size_t number = first_number; number <= last_number; ++number) {
    const std::string_view line = lines.line_text(line_start);
    out += kBlue;
    out.append(width - decimal_digits(number), ' ');
    append_number(out, number);
    out += " |";
    out += kDefaultColour;
    out += ' ';
    out += line;
    out += '\n';
    if (number > from.line && number <= to.line + 1) {
      append_empty_gutter(out, width);
      out += ' ';
      const std::size_t indent = number == from.line + 1 ? from.column : 0;
      out.append(indent, ' ');
      const std::size_t stop = number == to.line + 1 ? to.column : line.size();
      out += kRed;
      out.append(stop > indent ? stop - indent : 1, '^');
      out += kDefaultColour;
      out += '\n';
    }
    line_start = lines.line_end(line_start) + 1;
  }
  append_empty_gutter(out, width);
  out += '\n';

  append_bold_coloured(out, kCyan, "help");
  out += ": ";
  append_bold(out, diagnostic.help);
  out += '\n';
}

std::string report_summary(std::size_t total, std::size_t fixable) {
  std::string out = fmt::format("\nFound {} error{}.\n", total, total == 1 ? "" : "s");
  if (fixable != 0) {
    out += '[';
    append_bold_coloured(out, kCyan, "*");
    fmt::format_to(std::back_inserter(out), "] {} fixable with the `--fix` option.\n", fixable);
  }
  return out;
}

std::string fix_summary(std::size_t total, std::size_t fixed) {
  return fmt::format("Found {} error{} ({} fixed, {} remaining).\n", total, total == 1 ? "" : "s",
                     fixed, total - fixed);
}

}  // namespace citeforge::check

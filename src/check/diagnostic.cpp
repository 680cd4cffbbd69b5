#include "check/diagnostic.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace citeforge::check {
namespace {

// Texts of diagnostics are packed into blocks of this size, the first of a
// list into a smaller one.
constexpr std::size_t kTextBlockSize = 1 << 16;
constexpr std::size_t kFirstTextBlockSize = 1 << 13;

// Appends to memory reserved beforehand, without checking for room: a report
// of a large file has hundreds of thousands of findings, each written in
// some thirty pieces.
class UncheckedWriter {
 public:
  explicit UncheckedWriter(char* out) : out_(out) {}
  UncheckedWriter& operator+=(std::string_view text) {
    // An empty view may have no data at all (the plain palette's parts), and
    // memcpy must not be given a null pointer even for no bytes.
    if (text.empty()) return *this;
    std::memcpy(out_, text.data(), text.size());
    out_ += text.size();
    return *this;
  }
  UncheckedWriter& operator+=(char c) {
    *out_++ = c;
    return *this;
  }
  void append(std::size_t count, char c) {
    std::memset(out_, c, count);
    out_ += count;
  }
  [[nodiscard]] char* end() const { return out_; }

 private:
  char* out_;
};

template <class Out>
void append_coloured(Out& out, const ReportPalette& p, std::string_view colour,
                     std::string_view text) {
  out += colour;
  out += text;
  out += p.default_colour;
}

template <class Out>
void append_bold(Out& out, const ReportPalette& p, std::string_view text) {
  out += p.bold;
  out += text;
  out += p.reset;
}

template <class Out>
void append_bold_coloured(Out& out, const ReportPalette& p, std::string_view colour,
                          std::string_view text) {
  out += p.bold;
  append_coloured(out, p, colour, text);
  out += p.reset;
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
template <class Out>
void append_number(Out& out, std::size_t value) {
  const fmt::format_int digits(value);
  out += std::string_view(digits.data(), digits.size());
}

// The gutter of lines without a number: the opening and closing lines of an
// excerpt and the start of a marker line.
template <class Out>
void append_empty_gutter(Out& out, const ReportPalette& p, std::size_t width) {
  out.append(width + 1, ' ');
  append_coloured(out, p, p.blue, "|");
}

// The offset of the last line feed in [from, to) of `text`, or npos.
std::size_t last_feed_in(std::string_view text, std::size_t from, std::size_t to) {
  if (to <= from) return std::string_view::npos;
  const void* feed = ::memrchr(text.data() + from, '\n', to - from);
  return feed == nullptr ? std::string_view::npos
                         : static_cast<std::size_t>(static_cast<const char*>(feed) - text.data());
}

// Counts sixteen bytes at a time: the report walks the whole text this way.
std::size_t count_line_feeds(std::string_view text) {
  std::size_t count = 0;
  std::size_t pos = 0;
#if defined(__SSE2__)
  const __m128i feed = _mm_set1_epi8('\n');
  while (pos + 16 <= text.size()) {
    // Each lane counts its line feeds (subtracting the all-ones of a match)
    // for up to 255 blocks, then the lanes are summed.
    __m128i lanes = _mm_setzero_si128();
    const std::size_t blocks = std::min<std::size_t>((text.size() - pos) / 16, 255);
    for (std::size_t i = 0; i < blocks; ++i, pos += 16) {
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + pos));
      lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(chunk, feed));
    }
    const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
    count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
             static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums)));
  }
#endif
  for (; pos < text.size(); ++pos) count += text[pos] == '\n' ? 1 : 0;
  return count;
}

}  // namespace

DiagnosticList::TextRef DiagnosticList::store(std::string_view text) {
  if (blocks_.empty() || blocks_.back().size() + text.size() > blocks_.back().capacity()) {
    // Most lists hold the findings of a few hundred entries: the first block
    // is small, so that many lists can wait for the report at once.
    const std::size_t size = blocks_.empty() ? kFirstTextBlockSize : kTextBlockSize;
    blocks_.emplace_back();
    blocks_.back().reserve(std::max(size, text.size()));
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

  push_record(Record{.start = span.start,
                     .end = span.end,
                     .message = message_ref,
                     .help = static_cast<std::uint32_t>(helps_.size() - 1),
                     .edits_begin = static_cast<std::uint32_t>(edits_.size()),
                     .edits_count = static_cast<std::uint16_t>(edits.size()),
                     .rule = rule});
  if (!edits.empty()) ++fixable_;
  std::move(edits.begin(), edits.end(), std::back_inserter(edits_));
}

void DiagnosticList::push_record(const Record& record) {
  if ((size_ >> kChunkBits) == chunks_.size()) {
    // The first chunk grows as needed, for the same reason as the first
    // text block; the others are allocated whole.
    chunks_.emplace_back();
    if (chunks_.size() > 1) chunks_.back().reserve(kChunkSize);
  }
  chunks_[size_ >> kChunkBits].push_back(record);
  ++size_;
}

void DiagnosticList::append(DiagnosticList&& other) {
  // The texts move over whole; the records are copied with their references
  // shifted past this list's own blocks, help texts and edits.
  const auto block_base = static_cast<std::uint32_t>(blocks_.size());
  const auto help_base = static_cast<std::uint32_t>(helps_.size());
  const auto edit_base = static_cast<std::uint32_t>(edits_.size());
  std::move(other.blocks_.begin(), other.blocks_.end(), std::back_inserter(blocks_));
  for (TextRef help : other.helps_) {
    help.block += block_base;
    helps_.push_back(help);
  }
  std::move(other.edits_.begin(), other.edits_.end(), std::back_inserter(edits_));
  for (std::size_t i = 0; i < other.size_; ++i) {
    Record record = other.chunks_[i >> kChunkBits][i & (kChunkSize - 1)];
    record.message.block += block_base;
    record.help += help_base;
    record.edits_begin += edit_base;
    push_record(record);
  }
  fixable_ += other.fixable_;
  other = DiagnosticList();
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
    const std::size_t feed = last_feed_in(text_, 0, offset);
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
    from.line_start = last_feed_in(text_, from_offset, offset) + 1;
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
      line_start < 2 ? std::string_view::npos : last_feed_in(text_, 0, line_start - 1);
  return feed == std::string_view::npos ? 0 : feed + 1;
}

std::string_view SourceLines::line_text(std::size_t line_start) const {
  std::size_t end = line_end(line_start);
  if (end < text_.size() && end > line_start && text_[end - 1] == '\r') --end;
  return text_.substr(line_start, end - line_start);
}

void render_diagnostic(std::string& out, const Diagnostic& diagnostic, SourceLines& lines,
                       std::string_view path, const ReportPalette& p) {
  const SourceLines::Position from = lines.position(diagnostic.start);
  const SourceLines::Position to = lines.position_after(from, diagnostic.start, diagnostic.end);
  const std::string_view text = lines.text();

  // One line of context on either side of the span: the line before the
  // first (if any) and the line after the last, if the text has one.
  std::size_t first_start = from.line_start;
  std::size_t first_number = from.line + 1;
  if (first_start > 0) {
    first_start = lines.previous_line_start(first_start);
    --first_number;
  }
  std::size_t last_number = to.line + 1;
  std::size_t excerpt_end = lines.line_end(to.line_start);
  if (excerpt_end + 1 < text.size()) {
    ++last_number;
    excerpt_end = lines.line_end(excerpt_end + 1);
  }
  const std::size_t width = decimal_digits(last_number);

  // Each excerpt line appears at most twice (text and markers) with at most
  // two gutters and a few colour sequences; the rest is bounded by the
  // message, the help, the path and some fixed text.
  constexpr std::size_t kPerLine = 64;
  constexpr std::size_t kFixed = 256;
  const std::size_t excerpt_lines = last_number - first_number + 1;
  const std::size_t bound = kFixed + diagnostic.message.size() + diagnostic.help.size() +
                            path.size() + 2 * (excerpt_end - first_start) +
                            excerpt_lines * (2 * width + kPerLine);
  const std::size_t old_size = out.size();
  out.resize_and_overwrite(old_size + bound, [&](char* buffer, std::size_t) {
    UncheckedWriter w(buffer + old_size);
    w += '\n';
    append_bold_coloured(w, p, p.red, rule_code(diagnostic.rule));
    if (diagnostic.fixable()) {
      w += " [";
      append_bold_coloured(w, p, p.cyan, "*");
      w += ']';
    }
    w += ' ';
    append_bold(w, p, diagnostic.message);
    w += "\n ";
    append_coloured(w, p, p.blue, "-->");
    w += ' ';
    w += path;
    w += ':';
    append_number(w, from.line + 1);
    w += ':';
    append_number(w, from.column + 1);
    w += '\n';

    append_empty_gutter(w, p, width);
    w += '\n';
    std::size_t line_start = first_start;
    for (std::size_t number = first_number; number <= last_number; ++number) {
      const std::string_view line = lines.line_text(line_start);
      w += p.blue;
      w.append(width - decimal_digits(number), ' ');
      append_number(w, number);
      w += " |";
      w += p.default_colour;
      w += ' ';
      w += line;
      w += '\n';
      if (number > from.line && number <= to.line + 1) {
        append_empty_gutter(w, p, width);
        w += ' ';
        const std::size_t indent = number == from.line + 1 ? from.column : 0;
        w.append(indent, ' ');
        const std::size_t stop = number == to.line + 1 ? to.column : line.size();
        w += p.red;
        w.append(stop > indent ? stop - indent : 1, '^');
        w += p.default_colour;
        w += '\n';
      }
      line_start = lines.line_end(line_start) + 1;
    }
    append_empty_gutter(w, p, width);
    w += '\n';

    append_bold_coloured(w, p, p.cyan, "help");
    w += ": ";
    append_bold(w, p, diagnostic.help);
    w += '\n';
    return static_cast<std::size_t>(w.end() - buffer);
  });
}

std::string report_summary(std::size_t total, std::size_t fixable, const ReportPalette& p) {
  std::string out = fmt::format("\nFound {} error{}.\n", total, total == 1 ? "" : "s");
  if (fixable != 0) {
    out += '[';
    append_bold_coloured(out, p, p.cyan, "*");
    fmt::format_to(std::back_inserter(out), "] {} fixable with the `--fix` option.\n", fixable);
  }
  return out;
}

std::string fix_summary(std::size_t total, std::size_t fixed) {
  return fmt::format("Found {} error{} ({} fixed, {} remaining).\n", total, total == 1 ? "" : "s",
                     fixed, total - fixed);
}

}  // namespace citeforge::check

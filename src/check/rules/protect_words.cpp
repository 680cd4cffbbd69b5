// BIB15 protect_words: the words of a title that need braces, and braces that
// are placed badly — around the whole title, doubled, or splitting a word.
#include "check/rules/protect_words.hpp"

#include <fmt/compile.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "base/utils.hpp"
#include "check/rules/html_entities.hpp"
#include "check/rules/utils.hpp"
#include "check/rules/value_scan.hpp"
#include "io/bib_reader.hpp"
#include "tables/protected_words.hpp"
#include "text/unicode.hpp"

namespace citeforge::check {
namespace {

// A table rather than six comparisons: every byte of every title is tested.
constexpr std::array<bool, 256> kWordSeparators = [] {
  std::array<bool, 256> table{};
  for (const char c : {' ', '\t', '\n', '~', '-', '\''}) {
    table[static_cast<unsigned char>(c)] = true;
  }
  return table;
}();

bool is_word_separator(char c) { return kWordSeparators[static_cast<unsigned char>(c)]; }

bool is_alnum_at(std::string_view text, std::size_t pos, std::size_t& length) {
  const auto byte = static_cast<unsigned char>(text[pos]);
  if (byte < 0x80) {
    length = 1;
    return is_ascii_alpha(text[pos]) || is_ascii_digit(text[pos]);
  }
  const DecodedChar c = decode_utf8(text, pos);
  length = c.length;
  return is_alphanumeric(c.cp);
}

bool is_upper_at(std::string_view text, std::size_t pos, std::size_t& length) {
  const auto byte = static_cast<unsigned char>(text[pos]);
  if (byte < 0x80) {
    length = 1;
    return byte >= 'A' && byte <= 'Z';
  }
  const DecodedChar c = decode_utf8(text, pos);
  length = c.length;
  return is_uppercase(c.cp);
}

// Whether the character at `pos` is kept by `strip`: a letter, a digit or ".".
bool is_kept_at(std::string_view text, std::size_t pos, std::size_t& length) {
  return is_alnum_at(text, pos, length) || text[pos] == '.';
}

// The part of `word` from its first to its last letter, digit or "."
// (relative to `word`), empty when there is none. Only the ends are looked
// at: every word of every title passes through here.
TextRange strip(std::string_view word) {
  std::size_t start = 0;
  std::size_t length = 0;
  while (start < word.size() && !is_kept_at(word, start, length)) start += length;
  if (start == word.size()) return TextRange{0, 0};
  std::size_t end = word.size();
  for (;;) {
    std::size_t last = end - 1;
    while (last > start && !is_char_boundary(word, last)) --last;
    if (is_kept_at(word, last, length)) return TextRange{start, last + length};
    end = last;
  }
}

bool needs_protection(std::string_view stripped, bool after_colon) {
  if (stripped.empty()) return false;
  if (is_protected_word(stripped)) return true;
  std::size_t length = 0;
  const bool first_upper = is_upper_at(stripped, 0, length);
  for (std::size_t pos = length; pos < stripped.size(); pos += length) {
    if (is_upper_at(stripped, pos, length)) return true;
  }
  return after_colon && first_upper;
}

struct Word {
  TextRange written;
  TextRange stripped;  // both relative to the whole text
};

// The word that starts at or after `pos`, moving `pos` past it; nothing when
// only separators are left.
std::optional<Word> next_word(std::string_view text, std::size_t& pos) {
  while (pos < text.size() && is_word_separator(text[pos])) ++pos;
  const std::size_t start = pos;
  while (pos < text.size() && !is_word_separator(text[pos])) ++pos;
  if (pos == start) return std::nullopt;
  const TextRange inner = strip(text.substr(start, pos - start));
  return Word{{start, pos}, {start + inner.start, start + inner.end}};
}

// Answers whether ranges overlap any of a sorted list of entity ranges, for
// ranges whose starts never decrease from one question to the next.
class EntityOverlap {
 public:
  explicit EntityOverlap(const std::vector<TextRange>& entities) : entities_(entities) {}
  bool overlaps(TextRange range) {
    while (next_ < entities_.size() && entities_[next_].end <= range.start) ++next_;
    for (std::size_t i = next_; i < entities_.size() && entities_[i].start < range.end; ++i) {
      if (entities_[i].end > range.start) return true;
    }
    return false;
  }

 private:
  const std::vector<TextRange>& entities_;
  std::size_t next_ = 0;  // entities before it end before every range still to come
};

}  // namespace

std::vector<TextRange> find_protect_spans(std::string_view text) {
  std::vector<TextRange> found;
  const std::vector<TextRange> entities = text.find('&') == std::string_view::npos
                                              ? std::vector<TextRange>{}
                                              : find_html_entities(text);
  EntityOverlap entity_overlap(entities);
  const auto stripped_text = [text](const Word& w) {
    return text.substr(w.stripped.start, w.stripped.end - w.stripped.start);
  };
  const auto ends_with_colon = [text](const Word& w) { return text[w.written.end - 1] == ':'; };
  // Words are read one ahead: a range takes in the words that follow it, and
  // the first word it does not take is looked at next.
  std::size_t pos = 0;
  std::optional<Word> word = next_word(text, pos);
  bool after_colon = false;
  while (word) {
    if (!needs_protection(stripped_text(*word), after_colon)) {
      after_colon = ends_with_colon(*word);
      word = next_word(text, pos);
      continue;
    }
    const Word first = *word;
    Word last = first;
    TextRange range = first.stripped;
    for (word = next_word(text, pos); word; word = next_word(text, pos)) {
      const std::string_view between = text.substr(range.end, word->written.start - range.end);
      if (between.find_first_not_of('-') != std::string_view::npos) break;
      if (!needs_protection(stripped_text(*word), false)) break;
      range.end = word->stripped.end;
      last = *word;
    }
    std::size_t dollars = 0;
    for (std::size_t i = range.start; i < range.end; ++i) dollars += text[i] == '$';
    if (dollars % 2 == 1) {
      if (const std::size_t close = text.find('$', range.end); close != std::string_view::npos) {
        range.end = close + 1;
      }
    }
    if (is_escaped(text, range.start)) --range.start;
    const TextRange written{first.written.start, last.written.end};
    // Ranges begin in word order and never overlap, so only the last one
    // added can reach this one.
    const bool clashes = !found.empty() && found.back().end > range.start;
    // The words as written start no later than the range, and both only grow
    // from one range to the next.
    const TextRange covered{written.start, std::max(written.end, range.end)};
    if (!clashes && !entity_overlap.overlaps(covered)) {
      found.push_back(range);
    }
    after_colon = ends_with_colon(last);
  }
  return found;
}

bool is_single_protect_word(std::string_view text) {
  // A range can start at the first byte only if the first word needs
  // protection; most fully braced titles begin with an ordinary word.
  std::size_t pos = 0;
  const std::optional<Word> first = next_word(text, pos);
  if (!first || first->written.start != 0 ||
      !needs_protection(
          text.substr(first->stripped.start, first->stripped.end - first->stripped.start), false)) {
    return false;
  }
  const std::vector<TextRange> spans = find_protect_spans(text);
  return spans.size() == 1 && spans[0].start == 0 && spans[0].end == text.size();
}

namespace {

// The title's text and where it sits, for turning offsets into spans.
struct Title {
  std::string_view text;
  Span content;
  [[nodiscard]] Span span(std::size_t start, std::size_t end) const {
    return sub_span(content, start, end - start);
  }
  [[nodiscard]] std::string_view slice(std::size_t start, std::size_t end) const {
    return text.substr(start, end - start);
  }
};

bool is_word_char_or_backslash(std::string_view text, std::size_t pos, std::size_t& length) {
  if (text[pos] == '\\') {
    length = 1;
    return true;
  }
  return is_alnum_at(text, pos, length);
}

// The run of letters, digits and backslashes at the end of `text`, as an
// offset into it; text.size() when there is none.
std::size_t trailing_run_start(std::string_view text) {
  std::size_t start = text.size();
  while (start > 0) {
    std::size_t pos = start - 1;
    while (pos > 0 && !is_char_boundary(text, pos)) --pos;
    std::size_t length = 0;
    if (!is_word_char_or_backslash(text, pos, length)) break;
    start = pos;
  }
  return start;
}

std::size_t leading_run_end(std::string_view text) {
  std::size_t end = 0;
  std::size_t length = 0;
  while (end < text.size() && is_word_char_or_backslash(text, end, length)) end += length;
  return end;
}

void report_unprotected(CheckContext& ctx, const Title& title, const BraceNode& node) {
  for (const TextRange& range : find_protect_spans(title.slice(node.start, node.end))) {
    const std::string_view word = title.slice(node.start + range.start, node.start + range.end);
    const Span span = title.span(node.start + range.start, node.start + range.end);
    ctx.report(LintRule::BIB15, span, fmt::format(FMT_COMPILE("Unprotected word `{}`"), word),
               fmt::format(FMT_COMPILE("Protect with braces: `{{{}}}`"), word),
               {replace_edit(span, fmt::format(FMT_COMPILE("{{{}}}"), word))});
  }
}

// A group holding one text run without TeX commands: the braces should take
// in the letters touching them.
void report_split_word(CheckContext& ctx, const Title& title, const BraceNode& group,
                       const BraceNode* previous, const BraceNode* next) {
  const BraceNode& inner = group.children.front();
  if (title.slice(inner.start, inner.end).find('\\') != std::string_view::npos) return;
  if (previous != nullptr && previous->kind == BraceNode::Kind::Text) {
    const std::string_view text = title.slice(previous->start, previous->end);
    const std::size_t run = trailing_run_start(text);
    const std::string_view letters = text.substr(run);
    if (!letters.empty() && letters.find('\\') == std::string_view::npos) {
      const Span span = title.span(previous->start + run, group.start + 1);
      ctx.report(LintRule::BIB15, span, "Braces should include preceding characters",
                 "Enclose the entire word in braces",
                 {replace_edit(span, fmt::format(FMT_COMPILE("{{{}"), letters))});
    }
  }
  if (next != nullptr && next->kind == BraceNode::Kind::Text) {
    const std::string_view text = title.slice(next->start, next->end);
    const std::string_view letters = text.substr(0, leading_run_end(text));
    if (!letters.empty() && letters.find('\\') == std::string_view::npos) {
      const Span span = title.span(group.end - 1, next->start + letters.size());
      ctx.report(LintRule::BIB15, span, "Braces should include trailing characters",
                 "Enclose the entire word in braces",
                 {replace_edit(span, fmt::format(FMT_COMPILE("{}}}"), letters))});
    }
  }
}

// Visits the nodes of a title's brace tree in text order. Only groups of two
// or more nodes are entered, with an explicit stack: a title of deeply nested
// groups must not exhaust the call stack.
void visit_nodes(CheckContext& ctx, const Title& title, const std::vector<BraceNode>& top) {
  struct Level {
    const std::vector<BraceNode>* nodes;
    std::size_t index;
  };
  std::vector<Level> stack{{&top, 0}};
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.index == level.nodes->size()) {
      stack.pop_back();
      continue;
    }
    const std::vector<BraceNode>& nodes = *level.nodes;
    const std::size_t i = level.index++;
    const BraceNode& node = nodes[i];
    if (node.kind == BraceNode::Kind::Text) {
      report_unprotected(ctx, title, node);
      continue;
    }
    if (node.children.size() >= 2) {
      stack.push_back({&node.children, 0});  // `level` is not used after this
      continue;
    }
    if (node.children.empty()) continue;
    const BraceNode& only = node.children.front();
    if (only.kind == BraceNode::Kind::Group) {
      const Span span = title.span(node.start, node.end);
      ctx.report(LintRule::BIB15, span, "Unnecessary group nesting", "Use only one layer of braces",
                 {replace_edit(span, std::string(title.slice(only.start, only.end)))});
      continue;
    }
    const BraceNode* previous = i > 0 ? &nodes[i - 1] : nullptr;
    const BraceNode* next = i + 1 < nodes.size() ? &nodes[i + 1] : nullptr;
    report_split_word(ctx, title, node, previous, next);
  }
}

}  // namespace

void protect_words(CheckContext& ctx, const RawEntry& entry) {
  const std::optional<FieldText> value = field_text(entry, "title");
  if (!value) return;
  const Title title{value->text, value->content};
  // Most titles hold no braces: one text run, and no brace tree to build.
  if (std::none_of(title.text.begin(), title.text.end(),
                   [](char c) { return c == '{' || c == '}'; })) {
    report_unprotected(ctx, title, BraceNode(BraceNode::Kind::Text, 0, title.text.size()));
    return;
  }
  Result<std::vector<BraceNode>> tree = brace_structure(title.text);
  if (!tree) return;  // unbalanced braces: nothing sensible to say about words
  if (tree->size() == 1 && tree->front().kind == BraceNode::Kind::Group) {
    const BraceNode& group = tree->front();
    const std::string_view inner = title.slice(group.start + 1, group.end - 1);
    if (inner.find_first_of(" -") != std::string_view::npos && !is_single_protect_word(inner)) {
      ctx.report(LintRule::BIB15, value->content, "Entire title is protected with braces",
                 "Protect only the words that need it");
    }
    return;
  }
  visit_nodes(ctx, title, *tree);
}

}  // namespace citeforge::check

/*
 * Gives the rules their shared field lookup, the source spans of literal values, the source edits
 * for their fixes, month parsing, lowercasing and a first-seen hash table. Spans and edits are
 * byte offsets into the whole source. literal_text works them out from pointers, so a field's name
 * and pieces must be views into the same source text the spans refer to. Each FirstSeenTable hands
 * its slot vector to the next table on the same thread through a thread-local spare.
 */
#include "check/rules/utils.hpp"

#include <algorithm>
#include <array>
#include <functional>

#include "base/error.hpp"
#include "text/unicode.hpp"
#include "model/months.hpp"

namespace citeforge::check {

const RawField* find_field(const RawEntry& entry, std::string_view name) {
  // The first field whose name matches is returned; later duplicates of the name are never seen by
  // callers.
  if (!entry.may_have_field(name)) return nullptr;
  for (const RawField& field : entry.fields) {
    if (same_field_name(field.name, name)) return &field;
  }
  return nullptr;
}

std::optional<FieldText> literal_text(const RawField& field) {
  // Only a value made of exactly one literal piece has text here. A concatenation or a non-literal
  // piece gives nothing, and the calling rule skips the field.
  if (field.pieces().size() != 1 || !field.pieces()[0].is_literal()) return std::nullopt;
  const std::string_view text = field.pieces()[0].text();
  // The piece's text is a view into the source between the delimiters, so its
  // position follows from the name's, which points into the same text.
  const char* base = field.name.data() - field.name_span().start;
  // Example: a name at offset 100 whose data is at p gives base p-100, so text data at p+8 starts
  // at offset 108.
  const auto start = static_cast<std::uint32_t>(text.data() - base);
  return FieldText{&field, text, Span{start, static_cast<std::uint32_t>(start + text.size())}};
}

std::optional<FieldText> field_text(const RawEntry& entry, std::string_view name) {
  const RawField* field = find_field(entry, name);
  if (field == nullptr) return std::nullopt;
  return literal_text(*field);
}

Span sub_span(Span outer, std::size_t offset, std::size_t length) {
  const auto start = static_cast<std::uint32_t>(outer.start + offset);
  return Span{start, static_cast<std::uint32_t>(start + length)};
}

TextEdit remove_field_edit(std::string_view source, const RawEntry& entry, const RawField& field) {
  std::size_t before = field.name_span().start;
  while (before > entry.span.start && is_ascii_space(source[before - 1])) --before;
  // `before` is one past the last non-blank character before the name.
  std::size_t start = before;
  // The comma before the name goes too, so "a = {x}, url = {y}" loses ", url = {y}". When this is
  // the only field, that comma follows the key and is kept.
  if (before > entry.span.start && source[before - 1] == ',' && entry.fields.size() > 1) {
    start = before - 1;
  }
  return TextEdit{start, field.value_span.end, ""};
}

TextEdit replace_edit(Span span, std::string replacement) {
  return TextEdit{span.start, span.end, std::move(replacement)};
}

TextEdit replace_content_edit(const FieldText& value, std::string replacement) {
  // A content span equal to the whole value span means an undelimited value. Text put there needs
  // braces, but digits may stand bare, so "2021" stays bare and "MIT Press" becomes "{MIT Press}".
  const bool undelimited = value.content == value.field->value_span;
  const bool digits_only =
      !replacement.empty() && std::all_of(replacement.begin(), replacement.end(), is_ascii_digit);
  if (undelimited && !digits_only) replacement = "{" + replacement + "}";
  return replace_edit(value.content, std::move(replacement));
}

std::optional<int> parse_month(const RawField& field) {
  if (field.pieces().size() != 1) return std::nullopt;
  const std::string_view text = field.pieces()[0].text();
  // The first three bytes must end on a character boundary. "January", "JAN" and "jan" all give 1.
  if (text.size() < 3 || !is_char_boundary(text, 3)) return std::nullopt;
  const std::string prefix = ascii_lowercase(text.substr(0, 3));
  for (std::size_t i = 0; i < kMonthMacros.size(); ++i) {
    if (prefix == kMonthMacros[i]) return static_cast<int>(i) + 1;
  }
  return std::nullopt;
}

std::string lowercase(std::string_view text) {
  std::string out;
  lowercase_into(out, text);
  return out;
}

void lowercase_into(std::string& out, std::string_view text) {
  out.assign(text);
  for (char& c : out) {
    // At the first non-ASCII byte, the ASCII lowercasing done so far is discarded and the whole
    // text is redone with full Unicode lowercasing.
    if (static_cast<unsigned char>(c) >= 0x80) {
      out = to_lower_full(text);
      return;
    }
    c = ascii_lower(c);
  }
}

// std::hash values are only required to agree within one run of the program.
std::uint64_t text_hash(std::string_view text) { return std::hash<std::string_view>{}(text); }

FirstSeenTable::FirstSeenTable(std::size_t expected_values) {
  // Room for half again the expected count, at least 16: 100 expected values give 151 slots.
  const std::size_t size = std::max<std::size_t>(16, expected_values * 3 / 2 + 1);
  // The file rules run one after another, each with a table sized for the
  // file: reusing the memory of the last one saves touching fresh pages.
  if (spare().capacity() >= size) slots_ = std::move(spare());
  // Clears every slot, whether the storage is reused or fresh.
  slots_.assign(size, Slot{});
}

FirstSeenTable::~FirstSeenTable() {
  // The larger buffer is kept as the spare, so the next table on this thread can reuse it.
  if (slots_.capacity() > spare().capacity()) spare() = std::move(slots_);
}

std::vector<FirstSeenTable::Slot>& FirstSeenTable::spare() {
  thread_local std::vector<Slot> memory;
  return memory;
}

void FirstSeenTable::grow() {
  // Growth stops with an internal error at 2^31 slots instead of doubling again.
  if (slots_.size() >= (std::size_t{1} << 31)) internal_error("FirstSeenTable is full");
  const std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.size() * 2, Slot{});
  for (const Slot& slot : old) {
    if (slot.index_plus_one == 0) continue;
    // Slots are reinserted from their stored fragment into the doubled array, so their positions
    // change whenever the table grows.
    std::size_t at = probe_start(slot.fragment);
    while (slots_[at].index_plus_one != 0) at = next(at);
    slots_[at] = slot;
  }
}

}  // namespace citeforge::check

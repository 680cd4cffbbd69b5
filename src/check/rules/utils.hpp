// Helpers shared by the check rules: finding fields of a raw entry, reading a
// plain field value with the span of its content, and building the edits that
// most fixes are made of.
//
// Field names are compared ignoring ASCII case. All spans are byte ranges of
// the source text the raw entry points into.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/utils.hpp"  // the program-wide helpers (a plain "utils.hpp" would name this file)
#include "io/bib_parser.hpp"
#include "text/edit.hpp"

namespace citeforge::check {

// Whether two field names are equal: field names ignore ASCII case.
[[nodiscard]] inline bool same_field_name(std::string_view a, std::string_view b) {
  return equals_ignore_ascii_case(a, b);
}

// The first field of `entry` whose name equals `name` ignoring ASCII case.
[[nodiscard]] const RawField* find_field(const RawEntry& entry, std::string_view name);

// A field whose value is exactly one literal piece: that text and where it
// sits. `content` is the value span without its outer braces or quotes (one
// byte after the opening delimiter up to the closing one); for an undelimited
// value (a bare number) it is the value span itself.
struct FieldText {
  const RawField* field = nullptr;
  std::string_view text;
  Span content;
};

// The content of `field` when its value is a single literal piece.
[[nodiscard]] std::optional<FieldText> literal_text(const RawField& field);
// The first field named `name` (see `find_field`), when its value is a single
// literal piece; nothing when that field has another shape or is absent.
[[nodiscard]] std::optional<FieldText> field_text(const RawEntry& entry, std::string_view name);

// The span of `length` bytes at `offset` inside `outer`.
[[nodiscard]] Span sub_span(Span outer, std::size_t offset, std::size_t length);

// An edit removing `field` from `entry` in `source`: from the comma before the
// field name (when the entry has other fields) through the end of the value,
// so that the entry keeps its separators. Removing the only field keeps the
// comma after the key.
[[nodiscard]] TextEdit remove_field_edit(std::string_view source, const RawEntry& entry,
                                         const RawField& field);

// Replaces `span` by `replacement`.
[[nodiscard]] TextEdit replace_edit(Span span, std::string replacement);

// Replaces the content of a plain value. An undelimited value (a bare number)
// only stays a valid value while it holds digits, so any other replacement is
// written in braces there.
[[nodiscard]] TextEdit replace_content_edit(const FieldText& value, std::string replacement);

// The month of a field whose value is one piece (literal text or an
// abbreviation name) beginning with the first three letters of an English
// month name in any case ("jun", "June", "SEPTEMBER"): 1 to 12, or nothing.
[[nodiscard]] std::optional<int> parse_month(const RawField& field);

// Lower-cased text: ASCII letters only for ASCII text, full Unicode
// lower-casing otherwise.
[[nodiscard]] std::string lowercase(std::string_view text);
// `lowercase` into `out`, replacing its content; reuses its storage.
void lowercase_into(std::string& out, std::string_view text);

// The 64-bit hash of a text, for `FirstSeenTable`.
[[nodiscard]] std::uint64_t text_hash(std::string_view text);

// Remembers, for each value seen, the first entry (by index) that had it, so
// that a file rule finds repeated values in one pass. Values are known by a
// 64-bit hash; whenever a hash matches, the caller's `same(earlier index)`
// decides whether the values are really equal, so two values with the same
// hash are never confused. Open addressing, kept at most two thirds full.
class FirstSeenTable {
 public:
  explicit FirstSeenTable(std::size_t expected_values);
  ~FirstSeenTable();
  FirstSeenTable(const FirstSeenTable&) = delete;
  FirstSeenTable& operator=(const FirstSeenTable&) = delete;

  // The index of an earlier entry with the same value; when there is none,
  // `index` becomes the first entry with this value and nothing is returned.
  template <class Same>
  std::optional<std::uint32_t> find_or_insert(std::uint64_t hash, std::uint32_t index, Same same) {
    std::size_t slot = probe_start(hash);
    for (; slots_[slot].index_plus_one != 0; slot = next(slot)) {
      if (slots_[slot].fragment == fragment(hash) && same(slots_[slot].index_plus_one - 1)) {
        return slots_[slot].index_plus_one - 1;
      }
    }
    slots_[slot] = Slot{fragment(hash), index + 1};
    if (++used_ * 3 > slots_.size() * 2) grow();
    return std::nullopt;
  }

  // The index of an entry with this value, if any.
  template <class Same>
  [[nodiscard]] std::optional<std::uint32_t> find(std::uint64_t hash, Same same) const {
    for (std::size_t slot = probe_start(hash); slots_[slot].index_plus_one != 0;
         slot = next(slot)) {
      if (slots_[slot].fragment == fragment(hash) && same(slots_[slot].index_plus_one - 1)) {
        return slots_[slot].index_plus_one - 1;
      }
    }
    return std::nullopt;
  }

 private:
  // Eight bytes per slot keep the table small enough for the caches. The
  // low 32 bits of the hash are kept: they pick the first slot (also when
  // the table grows) and skip most slots of other values without asking `same`.
  struct Slot {
    std::uint32_t fragment = 0;
    std::uint32_t index_plus_one = 0;  // 0: empty
  };
  [[nodiscard]] static std::uint32_t fragment(std::uint64_t hash) {
    return static_cast<std::uint32_t>(hash);
  }
  // Maps the kept bits onto [0, size) by multiplication, so that the table
  // can have any size.
  [[nodiscard]] std::size_t probe_start(std::uint64_t hash) const {
    return static_cast<std::size_t>((std::uint64_t{fragment(hash)} * slots_.size()) >> 32);
  }
  [[nodiscard]] std::size_t next(std::size_t slot) const {
    return slot + 1 == slots_.size() ? 0 : slot + 1;
  }
  void grow();
  // Memory of a table that no longer exists, for the next one on this thread.
  static std::vector<Slot>& spare();

  std::vector<Slot> slots_;
  std::size_t used_ = 0;
};

}  // namespace citeforge::check

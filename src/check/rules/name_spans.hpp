// A light-weight reading of a name list such as an `author` value, for the
// rules that point at single names inside it and for the entry normaliser.
//
// The list is read as written: TeX escapes stay as they are, and positions are
// byte offsets into the text passed in, so that a rule can turn them into
// source spans by adding the offset of the field's content. This reading is
// deliberately simpler than the full person-name parser of the entry model.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/rules/rules.hpp"

namespace citeforge::check {

// One name of a list: where its family name and, if any, its given names are.
// Both ranges are trimmed of white space; a given range may be empty ("Smith,"
// has an empty given name, which is not the same as having none).
struct NameSpans {
  TextRange family;
  std::optional<TextRange> given;
};

// The names of `text`, in order. Names are separated by a lower-case "and"
// with exactly one white-space character (ASCII white space or U+00A0) on
// either side, outside every brace group ("{Barnes and Noble}" is one name).
// Each name is then read by its commas:
// - "Family, Given": family and given;
// - "Family, Jr., Given": family and given, the middle part unused;
// - no comma (or three or more): a name wholly in braces ("{NASA}") is a family
//   name only; otherwise the text after the last space is the family name and
//   the text before it the given names ("Ana de la Cruz": "Ana de la", "Cruz");
//   a single word is a family name only.
// A brace group is one word: commas and spaces inside it split nothing
// ("{Barnes, Noble Inc}" is a family name only, "Harry B. {Hunt III}" has the
// family name "{Hunt III}").
// Linear in the length of `text`.
[[nodiscard]] std::vector<NameSpans> split_name_spans(std::string_view text);
// The same, into `names` (cleared first), reusing its memory.
void split_name_spans_into(std::string_view text, std::vector<NameSpans>& names);
// The same, for rules that each read the same value of an entry: the split of
// the text seen last on the calling thread is kept and handed out again. The
// list stays valid until the next call on the same thread.
[[nodiscard]] const std::vector<NameSpans>& shared_name_spans(std::string_view text);

// The initials of given names: "John Ronald" -> "J. R.", "Jean-Pierre" ->
// "J.-P.", "J. Robert" -> "J. R.". Every alphabetic character (Unicode
// Alphabetic) that starts a word is kept with a "." after it; spaces and
// hyphens are kept and start a new word; a "." ends the current word's
// initial and is not kept, so "J.R." gives "J."; any other character is left
// out. Other ASCII white space (a line break inside the name) counts as a
// space and is written as one, so a name broken over two lines keeps both
// initials. The text is trimmed first. May be empty ("123").
[[nodiscard]] std::string initials_of(std::string_view given);

}  // namespace citeforge::check

#include "check/rules/name_spans.hpp"

#include "base/utils.hpp"
#include "text/unicode.hpp"

namespace citeforge::check {
namespace {

// The white space that may surround the "and" of a name list: one ASCII
// white-space byte, or the two bytes of a no-break space (0xC2 0xA0 is always
// that character in UTF-8). These give its length when it starts at `pos` or
// ends just before `end`, else 0.
std::size_t separator_space_at(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return 0;
  if (is_ascii_space(text[pos])) return 1;
  return text[pos] == '\xC2' && pos + 1 < text.size() && text[pos + 1] == '\xA0' ? 2 : 0;
}
std::size_t separator_space_before(std::string_view text, std::size_t end) {
  if (end >= 1 && is_ascii_space(text[end - 1])) return 1;
  return end >= 2 && text[end - 2] == '\xC2' && text[end - 1] == '\xA0' ? 2 : 0;
}

// [start, end) of `text` with white space trimmed from both ends.
TextRange trimmed(std::string_view text, std::size_t start, std::size_t end) {
  const std::string_view part = text.substr(start, end - start);
  const std::string_view inner = trim_unicode(part);
  const std::size_t offset = start + static_cast<std::size_t>(inner.data() - part.data());
  return {offset, offset + inner.size()};
}

std::string_view slice(std::string_view text, TextRange range) {
  return text.substr(range.start, range.end - range.start);
}

// Reads one name, [start, end) of `text`, by its commas. Commas and spaces
// inside braces are part of a word: "{Barnes, Noble Inc}" is one corporate
// name and "Harry B. {Hunt III}" has the family name "{Hunt III}".
NameSpans read_name(std::string_view text, std::size_t start, std::size_t end) {
  std::size_t commas[2] = {0, 0};
  std::size_t comma_count = 0;
  long depth = 0;
  for (std::size_t i = start; i < end; ++i) {
    const char c = text[i];
    if (c == '{') ++depth;
    if (c == '}') --depth;
    if (c != ',' || depth != 0) continue;
    if (comma_count < 2) commas[comma_count] = i;
    ++comma_count;
  }
  if (comma_count == 1) {
    return {trimmed(text, start, commas[0]), trimmed(text, commas[0] + 1, end)};
  }
  if (comma_count == 2) {
    // The middle part is a suffix such as "Jr."; the rules have no use for it.
    return {trimmed(text, start, commas[0]), trimmed(text, commas[1] + 1, end)};
  }
  const TextRange whole = trimmed(text, start, end);
  const std::string_view name = slice(text, whole);
  if (name.starts_with('{') && name.ends_with('}')) return {whole, std::nullopt};
  std::size_t space = std::string_view::npos;
  depth = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '{') ++depth;
    if (name[i] == '}') --depth;
    if (name[i] == ' ' && depth == 0) space = i;
  }
  if (space == std::string_view::npos) return {whole, std::nullopt};
  return {trimmed(text, whole.start + space + 1, whole.end),
          trimmed(text, whole.start, whole.start + space)};
}

}  // namespace

void split_name_spans_into(std::string_view text, std::vector<NameSpans>& names) {
  names.clear();
  std::size_t name_start = 0;
  std::size_t matched_end = 0;  // separators are found left to right and never overlap
  long depth = 0;               // "{" minus "}" before the current position
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '{') {
      ++depth;
    } else if (c == '}') {
      --depth;
    } else if (c == 'a' && text.substr(i, 3) == "and") {
      const std::size_t before = separator_space_before(text, i);
      const std::size_t after = separator_space_at(text, i + 3);
      if (before == 0 || after == 0 || i - before < matched_end) continue;
      matched_end = i + 3 + after;
      // An "and" inside braces belongs to a name ("{Barnes and Noble}").
      if (depth != 0) continue;
      names.push_back(read_name(text, name_start, i - before));
      name_start = matched_end;
    }
  }
  names.push_back(read_name(text, name_start, text.size()));
}

std::vector<NameSpans> split_name_spans(std::string_view text) {
  std::vector<NameSpans> names;
  split_name_spans_into(text, names);
  return names;
}

const std::vector<NameSpans>& shared_name_spans(std::string_view text) {
  // Keyed by the text itself, not its address: a later text may reuse the
  // memory of an earlier one.
  struct LastSplit {
    std::string text;
    std::vector<NameSpans> names;
    bool valid = false;
  };
  thread_local LastSplit last;
  if (!last.valid || last.text != text) {
    last.valid = false;  // stays so if splitting throws
    last.text.assign(text);
    split_name_spans_into(text, last.names);
    last.valid = true;
  }
  return last.names;
}

std::string initials_of(std::string_view given) {
  const std::string_view text = trim_unicode(given);
  std::string out;
  bool word_start = true;
  std::size_t i = 0;
  while (i < text.size()) {
    const DecodedChar d = decode_utf8(text, i);
    const std::string_view character = text.substr(i, d.length);
    i += d.length;
    if (d.cp == '-') {
      out.push_back('-');
      word_start = true;
    } else if (d.cp < 0x80 && is_ascii_space(static_cast<char>(d.cp))) {
      out.push_back(' ');
      word_start = true;
    } else if (d.cp == '.') {
      word_start = false;
    } else if (word_start &&
               (d.cp < 0x80 ? is_ascii_alpha(static_cast<char>(d.cp)) : is_alphabetic(d.cp))) {
      out.append(character);
      out.push_back('.');
      word_start = false;
    }
  }
  return out;
}

}  // namespace citeforge::check

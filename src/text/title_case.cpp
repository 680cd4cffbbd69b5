#include "text/title_case.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "base/utils.hpp"
#include "text/unicode.hpp"

namespace citeforge {
namespace {

constexpr std::array<std::string_view, 19> kSmallWords = {
    "a",  "an", "and", "as", "at",  "but", "by", "en",  "for", "if",
    "in", "of", "on",  "or", "the", "to",  "v",  "via", "vs",
};

bool is_small_word(std::string_view word) {
  return std::find(kSmallWords.begin(), kSmallWords.end(), word) != kSmallWords.end();
}

bool is_space(char c) { return is_ascii_space(c); }

// Bytes of `text` from the front that are not letters or digits.
std::size_t leading_punctuation(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const DecodedChar ch = decode_utf8(text, pos);
    if (is_alphanumeric(ch.cp)) break;
    pos += ch.length;
  }
  return pos;
}

// Bytes of `text` at the end that are not letters or digits.
std::size_t trailing_punctuation(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0) {
    std::size_t start = end - 1;
    while (start > 0 && !is_char_boundary(text, start)) --start;
    if (is_alphanumeric(decode_utf8(text, start).cp)) break;
    end = start;
  }
  return text.size() - end;
}

// An internal ".", ":" or "@" after a letter, "-" or "_" marks a URL, domain
// name or e-mail address ("example.com", "http://x", "a@b"); the caller has
// already cut off the punctuation at the word's end.
bool looks_like_address(std::string_view core) {
  for (std::size_t i = 1; i + 1 < core.size(); ++i) {
    const char c = core[i];
    if (c != '.' && c != ':' && c != '@') continue;
    const char before = core[i - 1];
    if (is_ascii_alpha(before) || before == '-' || before == '_') return true;
  }
  return false;
}

bool opens_phrase(std::string_view lead) {
  for (const std::string_view opener : {"'", "\"", "(", "[", "\u201C", "\u2018"}) {
    if (lead.find(opener) != std::string_view::npos) return true;
  }
  return false;
}

bool closes_phrase(std::string_view trail) {
  for (const std::string_view closer : {"'", "\"", ")", "]", "\u201D", "\u2019"}) {
    if (trail == closer) return true;
  }
  return false;
}

// Whether the word after `previous` begins a sub-phrase: `previous` ends a
// clause. "v." and "vs." end in a period without ending anything.
bool ends_clause(std::string_view previous) {
  if (previous.empty()) return false;
  const char last = previous.back();
  if (last != ':' && last != '.' && last != ';' && last != '?' && last != '!') return false;
  const std::size_t lead = leading_punctuation(previous);
  const std::string_view word = previous.substr(lead);
  return word != "v." && word != "vs.";
}

// Appends one part of a word: a small word keeps its lower case unless
// `at_edge`; a word with a capital after its first letter or beginning with
// anything but a letter stays as it is; any other gets an upper-case first letter.
void append_part(std::string& out, std::string_view part, bool at_edge) {
  if (part.empty()) return;
  if (!at_edge && is_small_word(part)) {
    out += part;
    return;
  }
  const DecodedChar first = decode_utf8(part, 0);
  const std::string_view rest = part.substr(first.length);
  if (!is_alphabetic(first.cp) || has_uppercase(rest)) {
    out += part;
    return;
  }
  if (first.cp < 0x80) {
    out += ascii_upper(part[0]);
  } else {
    out += to_upper_full(part.substr(0, first.length));
  }
  out += rest;
}

}  // namespace

std::string title_case(std::string_view text) {
  text = trim_ascii(text);
  std::vector<std::string_view> words;
  std::vector<std::string_view> gaps;  // white space before each word
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t gap_start = pos;
    while (pos < text.size() && is_space(text[pos])) ++pos;
    const std::size_t word_start = pos;
    while (pos < text.size() && !is_space(text[pos])) ++pos;
    gaps.push_back(text.substr(gap_start, word_start - gap_start));
    words.push_back(text.substr(word_start, pos - word_start));
  }

  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < words.size(); ++i) {
    out += gaps[i];
    const std::string_view word = words[i];
    const std::size_t lead_size = leading_punctuation(word);
    if (lead_size == word.size() || word.starts_with('/') || word.starts_with('\\')) {
      out += word;  // punctuation alone, or a file path
      continue;
    }
    const std::size_t trail_size = trailing_punctuation(word);
    const std::string_view lead = word.substr(0, lead_size);
    const std::string_view core = word.substr(lead_size, word.size() - lead_size - trail_size);
    const std::string_view trail = word.substr(word.size() - trail_size);
    out += lead;
    // A character reference left in the text ("&amp;", "&nbsp;") is markup, not a word.
    const bool reference = lead.ends_with('&') && trail.starts_with(';');
    if (reference || looks_like_address(core)) {
      out += core;
    } else {
      const bool starts_phrase = i == 0 || opens_phrase(lead) || ends_clause(words[i - 1]);
      const bool ends_phrase = i + 1 == words.size() || closes_phrase(trail);
      // Parts between "-" and "/"; a hyphenated compound's first and last
      // parts are treated as ends of a phrase.
      std::size_t part_start = 0;
      bool hyphenated = false;
      for (std::size_t p = 0; p <= core.size(); ++p) {
        if (p < core.size() && core[p] != '-' && core[p] != '/') continue;
        const bool first = part_start == 0;
        const bool last = p == core.size();
        const bool hyphen_after = !last && core[p] == '-';
        const bool at_edge =
            (first && (starts_phrase || hyphen_after)) || (last && (ends_phrase || hyphenated));
        append_part(out, core.substr(part_start, p - part_start), at_edge);
        if (!last) out += core[p];
        hyphenated = hyphen_after;
        part_start = p + 1;
      }
    }
    out += trail;
  }
  return out;
}

}  // namespace citeforge

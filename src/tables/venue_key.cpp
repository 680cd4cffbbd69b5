#include "tables/venue_key.hpp"

#include <algorithm>
#include <array>

#include "base/utils.hpp"
#include "text/unicode.hpp"

namespace citeforge {
namespace {

// Sorted, for binary search.
constexpr std::array<std::string_view, 38> kStopWords = {
    "an",   "and",   "at",    "aus", "by",  "da",   "de",  "degli", "dei", "del",
    "dell", "della", "delle", "dem", "der", "des",  "di",  "die",   "du",  "en",
    "et",   "for",   "from",  "fur", "in",  "la",   "le",  "les",   "of",  "on",
    "or",   "the",   "to",    "und", "von", "with", "zum", "zur"};
static_assert(std::is_sorted(kStopWords.begin(), kStopWords.end()));
// Most words of a venue are longer than every stop word: their length alone
// rules them out.
constexpr std::size_t kLongestStopWord =
    std::ranges::max(kStopWords, {}, &std::string_view::size).size();

constexpr bool is_key_char(char c) { return is_ascii_digit(c) || (c >= 'a' && c <= 'z'); }

// A conjunction only joins words; leading a name it is a word of its own
// ("ET Journal" is not "Journal", "ET J." not "J").
bool is_conjunction(std::string_view word) {
  return word == "and" || word == "et" || word == "or" || word == "und";
}

// Appends the reduced form of one word to `key`, unless it is empty or a stop
// word other than a leading conjunction. `ascii` tells whether the word is
// plain ASCII, where lower-casing and decomposition are trivial.
// `seen_word` tells whether an earlier word reduced to anything.
void append_word(std::string& key, std::string_view word, bool ascii, bool& seen_word) {
  const std::size_t start = key.size();
  if (ascii) {
    for (char c : word) {
      const char lower = ascii_lower(c);
      if (is_key_char(lower)) key.push_back(lower);
    }
  } else {
    for (char c : to_nfd(to_lower_full(word))) {
      if (is_key_char(c)) key.push_back(c);
    }
  }
  const std::string_view word_key = std::string_view(key).substr(start);
  const bool leading = !seen_word;
  if (!word_key.empty()) seen_word = true;
  if (is_venue_stop_word(word_key) && !(leading && is_conjunction(word_key))) key.resize(start);
}

}  // namespace

bool is_venue_stop_word(std::string_view word) {
  return word.size() <= kLongestStopWord &&
         std::binary_search(kStopWords.begin(), kStopWords.end(), word);
}

std::string venue_key(std::string_view text) {
  std::string key;
  key.reserve(text.size());
  std::size_t word_start = 0;
  bool ascii = true;
  bool seen_word = false;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<unsigned char>(text[i]);
    std::size_t length = 1;
    bool space = false;
    if (byte < 0x80) {
      space = is_ascii_space(text[i]);
    } else {
      const DecodedChar d = decode_utf8(text, i);
      length = d.length;
      space = is_unicode_space(d.cp);
    }
    if (space) {
      append_word(key, text.substr(word_start, i - word_start), ascii, seen_word);
      word_start = i + length;
      ascii = true;
    } else if (byte >= 0x80) {
      ascii = false;
    }
    i += length;
  }
  append_word(key, text.substr(word_start), ascii, seen_word);
  return key;
}

}  // namespace citeforge

#include "model/person_name.hpp"

#include <utility>
#include <vector>

#include "base/utils.hpp"
#include "text/unicode.hpp"

namespace citeforge {
namespace {

// Particles that are particles however they are capitalised ("Le Guin").
constexpr std::string_view kParticles[] = {
    "van", "von", "de",  "der", "den", "del", "della", "di",  "da",
    "du",  "des", "dos", "das", "le",  "la",  "ten",   "ter",
};
// Particles only when written in lower case: capitalised, these are as often
// given or family names of their own (Lo, Do, El, Al, Bin).
constexpr std::string_view kLowerCaseParticles[] = {
    "lo", "te", "do", "zu", "zum", "zur", "af", "av", "al", "el", "bin", "ibn",
};

template <std::size_t N>
bool contains(const std::string_view (&list)[N], std::string_view word) {
  for (std::string_view item : list) {
    if (item == word) return true;
  }
  return false;
}

bool is_lower_case_particle(std::string_view word) {
  return contains(kParticles, word) || contains(kLowerCaseParticles, word);
}

bool is_particle(std::string_view word) { return contains(kParticles, ascii_lowercase(word)); }

// Splits at white space and "~" (a tie, not `\~`) outside braces. Nothing when
// the braces do not balance.
std::optional<std::vector<std::string_view>> split_words(std::string_view text) {
  std::vector<std::string_view> words;
  int depth = 0;
  std::size_t start = std::string_view::npos;
  for (std::size_t pos = 0; pos < text.size();) {
    const char c = text[pos];
    const DecodedChar d = decode_utf8(text, pos);
    bool separator = false;
    if (c == '{') {
      ++depth;
    } else if (c == '}') {
      if (depth == 0) return std::nullopt;
      --depth;
    } else if (depth == 0) {
      separator = is_unicode_space(d.cp) || (c == '~' && (pos == 0 || text[pos - 1] != '\\'));
    }
    if (separator) {
      if (start != std::string_view::npos) words.push_back(text.substr(start, pos - start));
      start = std::string_view::npos;
    } else if (start == std::string_view::npos) {
      start = pos;
    }
    pos += d.length;
  }
  if (depth != 0) return std::nullopt;
  if (start != std::string_view::npos) words.push_back(text.substr(start));
  return words;
}

bool has_letter(std::string_view word) {
  for (std::size_t pos = 0; pos < word.size();) {
    const DecodedChar d = decode_utf8(word, pos);
    if (is_alphabetic(d.cp)) return true;
    pos += d.length;
  }
  return false;
}

bool is_cased_letter(char32_t cp) { return is_uppercase(cp) || is_lowercase(cp); }

// Whether the first letter of `word` is upper-case.
bool is_capitalised(std::string_view word) {
  for (std::size_t pos = 0; pos < word.size();) {
    const DecodedChar d = decode_utf8(word, pos);
    if (is_alphabetic(d.cp)) return is_uppercase(d.cp);
    pos += d.length;
  }
  return false;
}

// One to three upper-case letters and nothing else: "JA", "PJ", "GW".
bool is_capital_initials(std::string_view word) {
  std::size_t letters = 0;
  for (std::size_t pos = 0; pos < word.size();) {
    const DecodedChar d = decode_utf8(word, pos);
    if (!is_alphabetic(d.cp) || !is_uppercase(d.cp)) return false;
    ++letters;
    pos += d.length;
  }
  return letters >= 1 && letters <= 3;
}

// A word made of initials: single cased letters (with any combining marks),
// each followed by "." and/or joined to the next by "-": "J", "J.", "J.A.",
// "J.-P.", "J-P". Letters run together without a dot ("JA", "Ch.") are not
// initials. Returns them written as "J.", "J. A.", "J.-P.".
std::optional<std::string> initials_of(std::string_view word) {
  std::string out;
  std::size_t pos = 0;
  while (pos < word.size()) {
    const DecodedChar letter = decode_utf8(word, pos);
    if (!is_cased_letter(letter.cp)) return std::nullopt;
    const std::size_t start = pos;
    pos += letter.length;
    while (pos < word.size()) {
      const DecodedChar mark = decode_utf8(word, pos);
      if (!is_combining_mark(mark.cp)) break;
      pos += mark.length;
    }
    out.append(word.substr(start, pos - start));
    out += '.';
    const bool dotted = pos < word.size() && word[pos] == '.';
    if (dotted) ++pos;
    if (pos == word.size()) break;
    if (word[pos] == '-') {
      if (++pos == word.size()) return std::nullopt;
      out += '-';
    } else if (dotted) {
      out += ' ';
    } else {
      return std::nullopt;
    }
  }
  if (out.empty()) return std::nullopt;
  return out;
}

// A family name ends in a name, not in an abbreviation or an initial.
bool is_plausible_family(std::string_view word) {
  return has_letter(word) && word.back() != '.' && !initials_of(word);
}

std::string join_words(const std::vector<std::string_view>& words, std::size_t from,
                       std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to; ++i) {
    if (!out.empty()) out += ' ';
    out.append(words[i]);
  }
  return out;
}

}  // namespace

std::optional<std::string_view> generational_suffix(std::string_view word) {
  static constexpr std::pair<std::string_view, std::string_view> kSuffixes[] = {
      {"Jr", "Jr."},  {"Jr.", "Jr."}, {"jr", "Jr."},  {"jr.", "Jr."}, {"JR.", "Jr."}, {"Sr", "Sr."},
      {"Sr.", "Sr."}, {"sr", "Sr."},  {"sr.", "Sr."}, {"SR.", "Sr."}, {"III", "III"}, {"IV", "IV"},
      {"V", "V"},     {"3rd", "III"}, {"4th", "IV"},  {"5th", "V"},
  };
  for (const auto& [written, suffix] : kSuffixes) {
    if (word == written) return suffix;
  }
  return std::nullopt;
}

std::optional<NaturalName> parse_natural_name(std::string_view text) {
  std::optional<std::vector<std::string_view>> split = split_words(text);
  if (!split || split->empty()) return std::nullopt;
  std::vector<std::string_view>& words = *split;

  NaturalName name;
  if (words.size() >= 2) {
    if (const auto suffix = generational_suffix(words.back())) {
      // A lone numeral after a single word is an initial: "Smith V".
      const bool numeral = *suffix != "Jr." && *suffix != "Sr.";
      if (!numeral || words.size() >= 3) {
        name.suffix = std::string(*suffix);
        words.pop_back();
      }
    }
  }

  std::size_t surname = words.size() - 1;
  if (words.size() >= 3 && words.back() == "II") --surname;
  const std::string_view last = words[surname];
  if (!is_plausible_family(last)) return std::nullopt;
  // "Smith JA": family name first, then the initials of the given names.
  if (surname > 0 && is_capital_initials(last) && is_capitalised(words[surname - 1])) {
    return std::nullopt;
  }

  std::size_t family_start = surname;
  for (std::size_t i = 0; i < surname; ++i) {
    if (is_lower_case_particle(words[i])) {
      family_start = i;
      break;
    }
  }
  if (family_start == surname) {
    while (family_start > 1 && is_particle(words[family_start - 1])) --family_start;
  }

  std::string given;
  for (std::size_t i = 0; i < family_start; ++i) {
    if (!has_letter(words[i])) return std::nullopt;
    if (!given.empty()) given += ' ';
    if (const auto initials = initials_of(words[i])) {
      given += *initials;
    } else {
      given.append(words[i]);
    }
  }
  for (std::size_t i = family_start; i < words.size(); ++i) {
    if (!has_letter(words[i])) return std::nullopt;
  }
  if (!given.empty()) name.given = std::move(given);
  name.family = join_words(words, family_start, words.size());
  return name;
}

}  // namespace citeforge

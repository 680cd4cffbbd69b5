// BIB34 author_list_issue: signs that an author list was cut or mangled on its
// way into the file: a literal "et al." (BibTeX's word for it is "others"), the
// same person listed twice, and surnames in capitals as some exports write them.
#include <fmt/compile.h>
#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "check/rules/name_spans.hpp"
#include "check/rules/rules.hpp"
#include "check/rules/utils.hpp"
#include "text/unicode.hpp"

namespace citeforge::check {
namespace {

constexpr bool is_word_byte(char c) { return is_ascii_alpha(c) || is_ascii_digit(c) || c == '_'; }

// Whether `c` is the lower-case ASCII letter `lower` in either case; setting
// bit 5 maps exactly the upper-case letter onto the lower-case one.
constexpr bool is_letter_either_case(char c, char lower) {
  return (static_cast<unsigned char>(c) | 0x20) == static_cast<unsigned char>(lower);
}

// The first "et al." in any case, with or without its dots and the blanks
// between the two words, starting at a word boundary: [start, end) of `text`.
// Nothing is required after it, so a surname beginning with "Etal" counts too.
std::optional<TextRange> find_et_al(std::string_view text) {
  const std::size_t n = text.size();
  for (std::size_t i = 0; i + 1 < n; ++i) {
    if (!is_letter_either_case(text[i], 'e') || !is_letter_either_case(text[i + 1], 't')) continue;
    if (i > 0 && is_word_byte(text[i - 1])) continue;
    std::size_t j = i + 2;
    if (j < n && text[j] == '.') ++j;
    while (j < n && is_ascii_space(text[j])) ++j;
    if (j + 1 >= n || !is_letter_either_case(text[j], 'a') ||
        !is_letter_either_case(text[j + 1], 'l')) {
      continue;
    }
    j += 2;
    if (j < n && text[j] == '.') ++j;
    return TextRange{i, j};
  }
  return std::nullopt;
}

// At least three letters and none of them lower case.
bool is_all_caps(std::string_view family) {
  std::size_t letters = 0;
  std::size_t i = 0;
  while (i < family.size()) {
    const char c = family[i];
    if (static_cast<unsigned char>(c) < 0x80) {
      if (c >= 'a' && c <= 'z') return false;
      if (c >= 'A' && c <= 'Z') ++letters;
      ++i;
      continue;
    }
    const DecodedChar d = decode_utf8(family, i);
    if (is_alphabetic(d.cp)) {
      if (is_lowercase(d.cp)) return false;
      ++letters;
    }
    i += d.length;
  }
  return letters >= 3;
}

std::string_view slice(std::string_view text, TextRange range) {
  return text.substr(range.start, range.end - range.start);
}

std::string_view given_of(std::string_view text, const NameSpans& name) {
  return name.given ? slice(text, *name.given) : std::string_view{};
}

bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A name as the repeat check compares it: family and given names ignoring
// case, a missing given name equal to an empty one.
struct Person {
  std::string_view family;
  std::string_view given;
  bool ascii;  // both parts, so that ASCII case folding suffices

  Person(std::string_view text, const NameSpans& name)
      : family(slice(text, name.family)),
        given(given_of(text, name)),
        ascii(is_ascii(family) && is_ascii(given)) {}

  [[nodiscard]] std::string key() const {
    std::string key = lowercase(family);
    key.push_back('|');
    key += lowercase(given);
    return key;
  }
};

bool same_person(const Person& a, const Person& b) {
  if (a.ascii && b.ascii) {
    return a.family.size() == b.family.size() && a.given.size() == b.given.size() &&
           equals_ignore_ascii_case(a.family, b.family) &&
           equals_ignore_ascii_case(a.given, b.given);
  }
  return lowercase(a.family) == lowercase(b.family) && lowercase(a.given) == lowercase(b.given);
}

// Up to this many names, repeats are found by comparing every pair.
constexpr std::size_t kPairwiseLimit = 16;

}  // namespace

void author_list_issue(CheckContext& ctx, const RawEntry& entry) {
  const std::optional<FieldText> author = field_text(entry, "author");
  if (!author) return;
  const std::string_view text = author->text;
  if (const std::optional<TextRange> et_al = find_et_al(text)) {
    ctx.report(LintRule::BIB34, sub_span(author->content, et_al->start, et_al->end - et_al->start),
               "`author` contains a literal `et al.`",
               "List the actual co-authors, or end the list with `and others`");
  }

  const std::vector<NameSpans>& names = shared_name_spans(text);
  const auto report_repeat = [&](const NameSpans& name) {
    const std::string_view family = slice(text, name.family);
    ctx.report(LintRule::BIB34, sub_span(author->content, name.family.start, family.size()),
               fmt::format(FMT_COMPILE("Author `{}` is listed more than once"), family),
               "Remove the duplicate author");
  };
  if (names.size() > 1) {
    std::vector<Person> people;
    people.reserve(names.size());
    for (const NameSpans& name : names) people.emplace_back(text, name);
    if (people.size() <= kPairwiseLimit) {
      // Short lists, nearly all of them, are compared pair by pair without
      // building keys.
      for (std::size_t i = 1; i < people.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
          if (!same_person(people[i], people[j])) continue;
          report_repeat(names[i]);
          break;
        }
      }
    } else {
      std::unordered_set<std::string> seen;
      seen.reserve(people.size());
      for (std::size_t i = 0; i < people.size(); ++i) {
        if (!seen.insert(people[i].key()).second) report_repeat(names[i]);
      }
    }
  }

  for (const NameSpans& name : names) {
    const std::string_view family = slice(text, name.family);
    if (!is_all_caps(family)) continue;
    ctx.report(
        LintRule::BIB34, sub_span(author->content, name.family.start, family.size()),
        fmt::format(FMT_COMPILE("Surname `{}` is ALL CAPS, likely an export artifact"), family),
        "Use normal capitalization (e.g. `Smith` instead of `SMITH`)");
  }
}

}  // namespace citeforge::check

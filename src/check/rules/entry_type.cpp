// Entry-type rules. BIB02 entry_type: a BibTeX file may only use the standard
// types, and a BibLaTeX file should not use the types BibLaTeX replaced.
// BIB36 title_entry_type: a title that calls the work a thesis or a report
// contradicts any other entry type.
#include <fmt/compile.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "check/rules/rules.hpp"
#include "check/rules/utils.hpp"

namespace citeforge::check {
namespace {

constexpr std::array<std::string_view, 14> kBibtexTypes = {
    "article",      "book",          "booklet",    "conference",    "inbook",
    "incollection", "inproceedings", "manual",     "mastersthesis", "misc",
    "phdthesis",    "proceedings",   "techreport", "unpublished",
};

// An obsolete BibLaTeX type, the type that replaced it, and the value of the
// `type` field that keeps what the old type said and the new one does not
// (the key BibLaTeX styles print for it); empty when nothing is lost.
struct ObsoleteType {
  std::string_view old_type;
  std::string_view new_type;
  std::string_view kind;
};
constexpr std::array<ObsoleteType, 4> kObsoleteBiblatexTypes = {{
    {"conference", "inproceedings", ""},
    {"mastersthesis", "thesis", "mathesis"},
    {"phdthesis", "thesis", "phdthesis"},
    {"techreport", "report", "techreport"},
}};

// Title phrases and the type each implies, in BibTeX and in BibLaTeX. The
// first group with a phrase in the title decides.
struct PhraseGroup {
  std::array<std::string_view, 4> phrases;  // unused slots empty
  std::string_view bibtex_type;
  std::string_view biblatex_type;
};
constexpr std::array<PhraseGroup, 3> kTitlePhrases = {{
    {{"phd thesis", "ph.d. thesis", "doctoral thesis", "doctoral dissertation"},
     "phdthesis",
     "thesis"},
    {{"master's thesis", "masters thesis", "master thesis", ""}, "mastersthesis", "thesis"},
    {{"technical report", "tech. report", "", ""}, "techreport", "report"},
}};

// Whether `text` contains "thesis", "report" or "dissertation" in any ASCII case.
bool mentions_kind_of_work(std::string_view text) {
  static constexpr std::array<std::string_view, 3> kWords = {"thesis", "report", "dissertation"};
  const auto matches_at = [&](std::size_t pos) {
    return std::ranges::any_of(kWords, [&](std::string_view word) {
      return pos + word.size() <= text.size() &&
             equals_ignore_ascii_case(text.substr(pos, word.size()), word);
    });
  };
  // Every title passes through here: sixteen bytes at a time, only the
  // positions holding the first two letters of a word (in any case) are
  // looked at.
  std::size_t pos = 0;
#if defined(__SSE2__)
  // Setting the case bit maps an upper-case letter to its lower case, and no
  // other byte to a lower-case letter.
  const __m128i case_bit = _mm_set1_epi8(0x20);
  const auto pair_at = [](__m128i first, __m128i second, char a, char b) {
    return _mm_and_si128(_mm_cmpeq_epi8(first, _mm_set1_epi8(a)),
                         _mm_cmpeq_epi8(second, _mm_set1_epi8(b)));
  };
  for (; pos + 17 <= text.size(); pos += 16) {
    const char* p = text.data() + pos;
    const __m128i first =
        _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), case_bit);
    const __m128i second =
        _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1)), case_bit);
    auto starts = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
        _mm_or_si128(pair_at(first, second, 't', 'h'), pair_at(first, second, 'r', 'e')),
        pair_at(first, second, 'd', 'i'))));
    for (; starts != 0; starts &= starts - 1) {
      if (matches_at(pos + static_cast<std::size_t>(__builtin_ctz(starts)))) return true;
    }
  }
#endif
  for (; pos < text.size(); ++pos) {
    const char lower = static_cast<char>(text[pos] | 0x20);
    if ((lower == 't' || lower == 'r' || lower == 'd') && matches_at(pos)) return true;
  }
  return false;
}

bool has_lowercase_letter(std::string_view text) {
  return std::ranges::any_of(text, [](char c) { return c >= 'a' && c <= 'z'; });
}

}  // namespace

void entry_type(CheckContext& ctx, const RawEntry& entry) {
  const std::string type = ascii_lowercase(entry.kind);
  if (ctx.dialect == Dialect::BibTeX) {
    if (std::ranges::find(kBibtexTypes, type) != kBibtexTypes.end()) return;
    ctx.report(LintRule::BIB02, entry.kind_span, "Unknown BibTeX entry type",
               "Use standard BibTeX entry type");
    return;
  }
  for (const auto& [old_type, new_type, kind] : kObsoleteBiblatexTypes) {
    if (type != old_type) continue;
    // Keep the file's habit: a type written all in capitals stays in capitals.
    std::string replacement =
        has_lowercase_letter(entry.kind) ? std::string(new_type) : ascii_uppercase(new_type);
    std::vector<TextEdit> edits = {replace_edit(entry.kind_span, std::move(replacement))};
    // @phdthesis becomes @thesis with `type = {phdthesis}`: without the
    // field, the fix would lose which kind of thesis or report it was.
    if (!kind.empty() && !entry.fields.empty() && find_field(entry, "type") == nullptr) {
      const std::uint32_t end = entry.fields.back().value_span.end;
      edits.push_back(TextEdit{end, end, fmt::format(FMT_COMPILE(", type = {{{}}}"), kind)});
    }
    ctx.report(LintRule::BIB02, entry.kind_span,
               fmt::format(FMT_COMPILE("Obsolete entry type @{}"), old_type),
               fmt::format(FMT_COMPILE("Use @{}"), new_type), std::move(edits));
    return;
  }
}

void title_entry_type(CheckContext& ctx, const RawEntry& entry) {
  const std::optional<FieldText> title = field_text(entry, "title");
  if (!title) return;
  // Every phrase contains one of these words. Titles without them need no
  // lower-casing: of the non-ASCII characters only the Kelvin sign and the
  // dotted capital I lower-case to ASCII letters ("k", and "i" followed by a
  // combining dot), and neither can complete one of the words.
  if (!mentions_kind_of_work(title->text)) return;
  const std::string text = lowercase(title->text);
  for (const PhraseGroup& group : kTitlePhrases) {
    const bool found = std::ranges::any_of(group.phrases, [&](std::string_view phrase) {
      return !phrase.empty() && text.find(phrase) != std::string::npos;
    });
    if (!found) continue;
    const std::string_view expected =
        ctx.dialect == Dialect::BibLaTeX ? group.biblatex_type : group.bibtex_type;
    if (ascii_lowercase(entry.kind) != expected) {
      ctx.report(LintRule::BIB36, title->content,
                 fmt::format(FMT_COMPILE("`title` reads like a {}, but the entry type is `@{}`"),
                             expected, entry.kind),
                 "Verify the entry type, or correct the title");
    }
    return;
  }
}

}  // namespace citeforge::check

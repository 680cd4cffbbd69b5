/*
 * Matches source candidates against a bibliography entry and builds the query texts the sources
 * share. `title_words` turns a title into lowercased non-stop words, and `titles_match` compares
 * two such lists by a longest common subsequence in which words one edit apart count as equal.
 * `classify_candidates` tries, in order, the DOI, the title, the first page range and the first
 * score's lead. When none of these applies, it selects every candidate. `classified_candidates`
 * then moves the selected records out under the chosen kind. `normalize_query`, `entry_title` and
 * `title_and_authors_query` supply the search text.
 */
#include "sync/sources/title_match.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include "base/utils.hpp"
#include "model/doi.hpp"
#include "text/unicode.hpp"

namespace citeforge::sync {
namespace {

// Stop words are compared after `title_words` lowercases the text, so "The" is dropped too.
constexpr std::array<std::string_view, 17> kStopWords = {
    "a",  "an",   "the", "of",   "in", "on", "for", "and", "or",
    "to", "with", "by",  "from", "at", "as", "is",  "its",
};

// Splits UTF-8 into code points so that edit distance counts characters, not bytes.
std::u32string code_points(std::string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    const DecodedChar c = decode_utf8(text, i);
    out.push_back(c.cp);
    i += c.length;
  }
  return out;
}

// Levenshtein distance at most 1, over code points.
bool near_equal(const std::u32string& a, const std::u32string& b) {
  const std::u32string& shorter = a.size() <= b.size() ? a : b;
  const std::u32string& longer = a.size() <= b.size() ? b : a;
  if (longer.size() - shorter.size() > 1) return false;
  std::size_t i = 0;
  while (i < shorter.size() && shorter[i] == longer[i]) ++i;
  if (i == shorter.size()) return true;  // equal, or one appended character
  if (shorter.size() == longer.size()) {
    return std::equal(shorter.begin() + i + 1, shorter.end(), longer.begin() + i + 1);
  }
  return std::equal(shorter.begin() + i, shorter.end(), longer.begin() + i + 1);
}

// The first range of a pages value as "{start}-{end}", when every
// comma-separated piece is a number or two numbers joined by a dash.
std::optional<std::string> first_page_range(std::string_view pages) {
  // "12--15, 20" gives "12-15"; a lone "7" gives "7-7"; "e12" gives nothing. Leading zeros vanish
  // through `to_string`, and later pieces are only checked, never used. The loop runs while `start
  // <= size` so that the last piece is read too; `start` then passes the size.
  std::optional<std::string> first;
  std::size_t start = 0;
  while (start <= pages.size()) {
    std::size_t comma = pages.find(',', start);
    if (comma == std::string_view::npos) comma = pages.size();
    std::string_view piece = trim_ascii(pages.substr(start, comma - start));
    // The dash: "-" (repeated or not), en dash U+2013 or em dash U+2014.
    std::size_t dash = piece.size();
    std::size_t dash_end = piece.size();
    for (std::size_t i = 0; i < piece.size(); ++i) {
      if (piece[i] == '-') {
        dash = i;
        dash_end = piece.find_first_not_of('-', i);
        if (dash_end == std::string_view::npos) dash_end = piece.size();
        break;
      }
      if (piece.substr(i).starts_with("\u2013") || piece.substr(i).starts_with("\u2014")) {
        dash = i;
        // An en or em dash is three bytes in UTF-8, so the second number starts three bytes on.
        dash_end = i + 3;
        break;
      }
    }
    const auto low = parse_unsigned(trim_ascii(piece.substr(0, dash)));
    if (!low) return std::nullopt;
    std::optional<std::uint64_t> high = low;
    if (dash < piece.size()) {
      high = parse_unsigned(trim_ascii(piece.substr(dash_end)));
      if (!high) return std::nullopt;
    }
    if (!first) first = std::to_string(*low) + "-" + std::to_string(*high);
    start = comma + 1;
  }
  return first;
}

// Compared ignoring ASCII case, so "JSTOR" and "Portico" both count.
bool is_archive_publisher(const std::optional<std::string>& publisher) {
  if (!publisher) return false;
  const std::string lowered = ascii_lowercase(*publisher);
  return lowered == "jstor" || lowered == "portico";
}

}  // namespace

// `AmbiguousMatch`, and any value outside the listed cases, reaches the final return.
std::string_view match_kind_label(MatchKind kind) {
  switch (kind) {
    case MatchKind::DoiMatch:
      return "doi match";
    case MatchKind::TitleMatch:
      return "title match";
    case MatchKind::PagesMatch:
      return "pages match";
    case MatchKind::ScoreMatch:
      return "score match";
    case MatchKind::AmbiguousMatch:
      break;
  }
  return "ambiguous match";
}

// Words are runs of alphanumeric code points in the fully lowercased text; everything else
// separates words. "The Art of C++" gives "art", "c".
std::vector<std::string> title_words(std::string_view text) {
  const std::string lowered = to_lower_full(text);
  std::vector<std::string> words;
  std::size_t word_start = std::string::npos;
  const auto close_word = [&](std::size_t end) {
    if (word_start == std::string::npos) return;
    std::string_view word = std::string_view(lowered).substr(word_start, end - word_start);
    if (std::find(kStopWords.begin(), kStopWords.end(), word) == kStopWords.end()) {
      words.emplace_back(word);
    }
    word_start = std::string::npos;
  };
  for (std::size_t i = 0; i < lowered.size();) {
    const DecodedChar c = decode_utf8(lowered, i);
    if (is_alphanumeric(c.cp)) {
      if (word_start == std::string::npos) word_start = i;
    } else {
      close_word(i);
    }
    i += c.length;
  }
  close_word(lowered.size());
  return words;
}

// Letters and digits are kept as written (case unchanged); each run of anything else becomes one
// space, which may lead or trail.
std::string normalize_query(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const DecodedChar c = decode_utf8(text, i);
    if (is_alphanumeric(c.cp)) {
      out.append(text.substr(i, c.length));
    } else if (out.empty() || out.back() != ' ') {
      out += ' ';  // every other character, white space included, separates
    }
    i += c.length;
  }
  return out;
}

// An inbook or incollection entry with a `chapter` and no `booktitle` is searched by its chapter.
// The kind is compared ignoring ASCII case and is empty when `raw` is null.
std::optional<std::string> entry_title(const ResolvedEntry& entry) {
  const std::string_view kind = entry.raw != nullptr ? entry.raw->kind : std::string_view();
  if ((equals_ignore_ascii_case(kind, "inbook") ||
       equals_ignore_ascii_case(kind, "incollection")) &&
      !entry.field("booktitle") && entry.field("chapter")) {
    return entry_field_text(entry, "chapter");
  }
  return entry_field_text(entry, "title");
}

// Empty pieces are skipped and the rest joined by spaces before `normalize_query` cleans the whole
// text.
std::string title_and_authors_query(const ResolvedEntry& entry) {
  std::string text;
  const auto add = [&text](std::string_view piece) {
    if (piece.empty()) return;
    if (!text.empty()) text += ' ';
    text += piece;
  };
  if (const auto title = entry_title(entry)) add(*title);
  for (const std::string& family : author_family_names(entry)) add(family);
  return normalize_query(text);
}

// At least five sixths of the shorter list's words must appear in order. With 6 words, 5 matches
// pass (30 >= 30); with 4, all 4 are needed (3 gives 18 < 20). An empty shorter list, such as a
// title of stop words only, never matches.
bool titles_match(const std::vector<std::string>& entry_words,
                  const std::vector<std::string>& candidate_words) {
  const bool entry_shorter = entry_words.size() <= candidate_words.size();
  const std::vector<std::string>& shorter = entry_shorter ? entry_words : candidate_words;
  const std::vector<std::string>& longer = entry_shorter ? candidate_words : entry_words;
  if (shorter.empty()) return false;
  std::vector<std::u32string> s;
  std::vector<std::u32string> l;
  for (const std::string& word : shorter) s.push_back(code_points(word));
  for (const std::string& word : longer) l.push_back(code_points(word));
  // Longest common subsequence, one row at a time.
  std::vector<std::size_t> previous(l.size() + 1, 0);
  std::vector<std::size_t> current(l.size() + 1, 0);
  for (std::size_t i = 1; i <= s.size(); ++i) {
    for (std::size_t j = 1; j <= l.size(); ++j) {
      current[j] = near_equal(s[i - 1], l[j - 1]) ? previous[j - 1] + 1
                                                  : std::max(previous[j], current[j - 1]);
    }
    // After the swap, `previous` holds the row just computed; every cell of `current` except the
    // zero first cell is rewritten on the next row.
    std::swap(previous, current);
  }
  return 6 * previous[l.size()] >= 5 * s.size();
}

MatchResult classify_candidates(const ResolvedEntry& entry,
                                std::span<const ScoredRecord> candidates) {
  const auto single = [](MatchKind kind, std::size_t index) { return MatchResult{kind, {index}}; };
  // Both DOIs are normalised before comparing; the first equal candidate wins over any later rule.
  if (const auto doi = entry_doi(entry)) {
    const std::string wanted = normalize_doi(*doi);
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      const auto& candidate_doi = candidates[i].record.doi;
      if (candidate_doi && normalize_doi(*candidate_doi) == wanted) {
        return single(MatchKind::DoiMatch, i);
      }
    }
  }
  // The first candidate, in answer order, whose title matches is chosen.
  if (const auto title = entry_title(entry)) {
    const std::vector<std::string> words = title_words(*title);
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      const auto& candidate_title = candidates[i].record.title;
      if (candidate_title && titles_match(words, title_words(*candidate_title))) {
        return single(MatchKind::TitleMatch, i);
      }
    }
  }
  // The entry's first range must equal the candidate's `pages` text exactly, so a candidate's
  // "12–15" with an en dash does not match "12-15".
  if (const auto pages = entry.field("pages")) {
    if (const auto range = first_page_range(*pages)) {
      for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (candidates[i].record.pages == *range) return single(MatchKind::PagesMatch, i);
      }
    }
  }
  // Only the first two candidates are weighed. Scores of 30 and 20 do not pass (30 is not above
  // 30). A second copy from an archive publisher with the same ASCII-case-folded title also
  // selects the first.
  if (candidates.size() >= 2) {
    const ScoredRecord& first = candidates[0];
    const ScoredRecord& second = candidates[1];
    const bool archive_copy =
        is_archive_publisher(second.record.publisher) && first.record.title &&
        second.record.title &&
        ascii_lowercase(*first.record.title) == ascii_lowercase(*second.record.title);
    if (first.score > 1.5 * second.score || archive_copy) return single(MatchKind::ScoreMatch, 0);
  }
  // When no rule chose, every index is selected under the kind a default `MatchResult` holds; no
  // candidates give an empty selection.
  MatchResult ambiguous;
  for (std::size_t i = 0; i < candidates.size(); ++i) ambiguous.selected.push_back(i);
  return ambiguous;
}

// Selected records are moved out by index, so `records` is left partly moved and is not used after
// this.
CandidateList classified_candidates(const ResolvedEntry& entry, std::vector<ScoredRecord> records) {
  const MatchResult result = classify_candidates(entry, records);
  CandidateList out;
  out.reserve(result.selected.size());
  for (const std::size_t index : result.selected) {
    out.push_back({std::move(records[index].record), result.kind});
  }
  return out;
}

}  // namespace citeforge::sync

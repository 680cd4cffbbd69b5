// BIB01 biblatex_fields: field names that belong to the other dialect. A
// BibLaTeX file should use the current field names and `date` rather than
// `year` and `month`; a BibTeX file cannot use the fields only BibLaTeX knows.
#include <fmt/compile.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "check/rules/rules.hpp"
#include "check/rules/utils.hpp"

namespace citeforge::check {
namespace {

// Obsolete BibLaTeX field names (matched exactly) and what replaced them.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kObsoleteFields = {{
    {"address", "location"},
    {"school", "institution"},
    {"journal", "journaltitle"},
    {"key", "label"},
    {"pdf", "file"},
    {"annote", "annotation"},
}};

// Field names only BibLaTeX understands, sorted for binary search.
constexpr std::array<std::string_view, 64> kBiblatexOnlyFields = {
    "abstract",       "addendum",        "annotator",       "authortype",   "bookauthor",
    "booksubtitle",   "booktitleaddon",  "commentary",      "date",         "editora",
    "editorb",        "editorc",         "editortype",      "editortypea",  "editortypeb",
    "editortypec",    "entrysubtype",    "eprint",          "eprintclass",  "eprinttype",
    "eventdate",      "eventtitle",      "eventtitleaddon", "file",         "foreword",
    "gender",         "holder",          "introduction",    "isrn",         "issuesubtitle",
    "issuetitle",     "journalsubtitle", "journaltitle",    "label",        "langid",
    "language",       "library",         "location",        "mainsubtitle", "maintitle",
    "maintitleaddon", "nameaddon",       "origdate",        "origlocation", "origpublisher",
    "origtitle",      "pagetotal",       "pagination",      "part",         "pubstate",
    "reprinttitle",   "shortauthor",     "shorteditor",     "shorthand",    "shortjournal",
    "shortseries",    "shorttitle",      "subtitle",        "titleaddon",   "translator",
    "urldate",        "venue",           "version",         "volumes",
};
// Keeps the names sharing an initial next to each other, so each letter's range below covers only
// its own names.
static_assert(std::ranges::is_sorted(kBiblatexOnlyFields));

// For each initial letter, the range of kBiblatexOnlyFields starting with it:
// every field of every entry is looked up, and most share no initial letter
// and length with any listed name.
struct InitialRange {
  // Indices into kBiblatexOnlyFields; a byte holds them because the table has 64 names.
  std::uint8_t begin = 0;
  std::uint8_t end = 0;
};
// Built at compile time: a letter's `begin` is set at its first name and `end` moves past each
// later one. For example, bookauthor, booksubtitle and booktitleaddon at 4, 5 and 6 give 'b' the
// range [4, 7). A letter no name starts with keeps begin == end == 0, an empty range.
constexpr std::array<InitialRange, 26> kRangeByInitial = [] {
  std::array<InitialRange, 26> ranges{};
  for (std::size_t i = 0; i < kBiblatexOnlyFields.size(); ++i) {
    // Every listed name starts with a lower-case ASCII letter, so the index stays within 0..25.
    InitialRange& range = ranges[static_cast<std::size_t>(kBiblatexOnlyFields[i][0] - 'a')];
    if (range.begin == range.end) range.begin = static_cast<std::uint8_t>(i);
    range.end = static_cast<std::uint8_t>(i + 1);
  }
  return ranges;
}();

bool is_biblatex_only(std::string_view name) {
  // Matching is exact and case-sensitive: a name starting outside a–z, such as "Date", is never
  // BibLaTeX-only here.
  if (name.empty() || name[0] < 'a' || name[0] > 'z') return false;
  const InitialRange range = kRangeByInitial[static_cast<std::size_t>(name[0] - 'a')];
  for (std::size_t i = range.begin; i < range.end; ++i) {
    if (kBiblatexOnlyFields[i] == name) return true;
  }
  return false;
}

// Each such field is reported where it occurs, without an edit.
void check_bibtex_fields(CheckContext& ctx, const RawEntry& entry) {
  for (const RawField& field : entry.fields) {
    if (!is_biblatex_only(field.name)) continue;
    ctx.report(LintRule::BIB01, field.name_span(),
               fmt::format(FMT_COMPILE("BibLaTeX-only key `{}` used in BibTeX file"), field.name),
               "Use native BibTeX key");
  }
}

// `year` (with or without `month`) where BibLaTeX wants `date`.
void check_year(CheckContext& ctx, const RawEntry& entry, const RawField& year,
                const RawField* month) {
  // The fixes need the year's literal text; without it, or without a month parse_month
  // understands, the report still appears but carries no edits.
  const std::optional<FieldText> year_text = literal_text(year);
  if (month != nullptr) {
    std::vector<TextEdit> edits;
    const std::optional<int> m = parse_month(*month);
    if (year_text && m) {
      // Three edits together: drop `month`, rename `year` to `date`, and rewrite the value as
      // year-MM. For example, year {2020} with a month that parse_month reads as 3 becomes date
      // {2020-03}.
      edits.push_back(remove_field_edit(ctx.source, entry, *month));
      edits.push_back(replace_edit(year.name_span(), "date"));
      edits.push_back(replace_content_edit(
          *year_text, fmt::format(FMT_COMPILE("{}-{:02}"), year_text->text, *m)));
    }
    ctx.report(LintRule::BIB01, year.name_span(), "Obsolete fields `year` and `month`",
               "Use `date` instead", std::move(edits));
    return;
  }
  // Only a plain four-digit year can simply become the date.
  const auto four_digits = [](std::string_view text) {
    return text.size() == 4 && std::ranges::all_of(text, is_ascii_digit);
  };
  std::vector<TextEdit> edits;
  // Only the name changes, since "2020" is already a valid date; "2020a" or "c. 2020" is reported
  // with no edit.
  if (year_text && four_digits(year_text->text)) {
    edits.push_back(replace_edit(year.name_span(), "date"));
  }
  ctx.report(LintRule::BIB01, year.name_span(), "Obsolete field `year`", "Use `date` instead",
             std::move(edits));
}

// `month` without `year`: it belongs in the date, if there is one.
void check_month(CheckContext& ctx, const RawEntry& entry, const RawField& month,
                 const RawField* date) {
  constexpr std::string_view kMessage = "Obsolete field `month`";
  // With no date there is nothing to move the month into, so the report has no edit.
  if (date == nullptr) {
    ctx.report(LintRule::BIB01, month.name_span(), kMessage,
               "Find the year of the publication and use `date` instead");
    return;
  }
  const std::optional<FieldText> date_text = literal_text(*date);
  const std::optional<int> m = parse_month(month);
  // Unlike check_year, an unreadable date or month ends the check without any report.
  if (!date_text || !m) return;
  const std::string two_digits = fmt::format(FMT_COMPILE("{:02}"), *m);
  const std::string_view text = date_text->text;
  const std::size_t dash = text.find('-');
  // A date without a dash is taken as a bare year: "2020" plus month 3 becomes "2020-03" and
  // `month` is removed.
  if (dash == std::string_view::npos) {
    ctx.report(
        LintRule::BIB01, month.name_span(), kMessage, "Insert month in the `date` field",
        {remove_field_edit(ctx.source, entry, month),
         replace_content_edit(*date_text, fmt::format(FMT_COMPILE("{}-{}"), text, two_digits))});
    return;
  }
  // The text between the first and second dash, e.g. "03" from "2020-03-15" or from "2020-03", is
  // compared exactly with the two-digit month.
  const std::size_t next = text.find('-', dash + 1);
  const std::string_view second = text.substr(
      dash + 1, next == std::string_view::npos ? std::string_view::npos : next - dash - 1);
  if (second == two_digits) {
    ctx.report(LintRule::BIB01, month.name_span(), kMessage,
               "Remove it (it is in the date field already)",
               {remove_field_edit(ctx.source, entry, month)});
  } else {
    ctx.report(LintRule::BIB01, month.name_span(), kMessage,
               "The `date` field lists a different month. Investigate.");
  }
}

// One pass over the fields remembers the last date, year and month while reporting renamed fields
// as they come. The year and month checks run after it, so they see the final values.
void check_biblatex_fields(CheckContext& ctx, const RawEntry& entry) {
  const RawField* date = nullptr;
  const RawField* year = nullptr;
  const RawField* month = nullptr;
  for (const RawField& field : entry.fields) {
    // A repeated date, year or month: the later one is the one that counts.
    if (same_field_name(field.name, "date")) {
      date = &field;
      continue;
    }
    if (same_field_name(field.name, "year")) {
      year = &field;
      continue;
    }
    if (same_field_name(field.name, "month")) {
      month = &field;
      continue;
    }
    for (const auto& [old_name, replacement] : kObsoleteFields) {
      // The comparison is exact, so only the lower-case spelling of an old name is reported here.
      if (field.name != old_name) continue;
      // When the replacement already exists, renaming would duplicate it, so this field gets no
      // report.
      if (find_field(entry, replacement) != nullptr) break;
      ctx.report(LintRule::BIB01, field.name_span(),
                 fmt::format(FMT_COMPILE("Obsolete field `{}`"), field.name),
                 fmt::format(FMT_COMPILE("Use `{}` instead"), replacement),
                 {replace_edit(field.name_span(), std::string(replacement))});
      break;
    }
  }
  // A year takes the month along with it; `date` only matters to the month check when there is no
  // year.
  if (year != nullptr) {
    check_year(ctx, entry, *year, month);
  } else if (month != nullptr) {
    check_month(ctx, entry, *month, date);
  }
}

}  // namespace

void biblatex_fields(CheckContext& ctx, const RawEntry& entry) {
  // The dialect picks the direction: BibLaTeX files are checked for old BibTeX names, any other
  // dialect for BibLaTeX-only names.
  if (ctx.dialect == Dialect::BibLaTeX) {
    check_biblatex_fields(ctx, entry);
  } else {
    check_bibtex_fields(ctx, entry);
  }
}

}  // namespace citeforge::check

// BIB16 required_fields: the fields an entry type cannot do without, per
// dialect. Each requirement lists alternatives; any one of them satisfies it.
#include <fmt/compile.h>
#include <fmt/format.h>

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "check/rules/rules.hpp"
#include "check/rules/utils.hpp"

namespace citeforge::check {
namespace {

using Requirement = std::span<const std::string_view>;

// The requirements of one type in order; unused slots are empty.
struct TypeRequirements {
  // Compared with the entry's kind after ASCII lowercasing, so it must be written in lower case or
  // the row never matches.
  std::string_view type;
  // An empty span ends the list in required_fields, so the filled slots must come first; five is
  // what the BibLaTeX thesis row needs.
  std::array<Requirement, 5> requirements;
};

// Each array is one requirement, and any field named in it satisfies that requirement. The table
// spans point into these arrays, so the arrays must live at least as long as the tables.
constexpr std::string_view kAuthor[] = {"author"};
constexpr std::string_view kAuthorOrEditor[] = {"author", "editor"};
constexpr std::string_view kTitle[] = {"title"};
constexpr std::string_view kJournal[] = {"journal"};
constexpr std::string_view kJournalOrJournaltitle[] = {"journal", "journaltitle"};
constexpr std::string_view kYear[] = {"year"};
constexpr std::string_view kYearOrDate[] = {"year", "date"};
constexpr std::string_view kPublisher[] = {"publisher"};
constexpr std::string_view kBooktitle[] = {"booktitle"};
constexpr std::string_view kSchool[] = {"school"};
constexpr std::string_view kInstitution[] = {"institution"};
constexpr std::string_view kType[] = {"type"};
constexpr std::string_view kUrl[] = {"url"};

// Used for every dialect other than BibLaTeX. A type without a row, such as misc, has no
// requirements and is never reported.
constexpr std::array<TypeRequirements, 7> kBibtexRequirements = {{
    {"article", {kAuthor, kTitle, kJournal, kYear}},
    {"book", {kAuthorOrEditor, kTitle, kPublisher, kYear}},
    {"inproceedings", {kAuthor, kTitle, kBooktitle, kYear}},
    {"phdthesis", {kAuthor, kTitle, kSchool, kYear}},
    {"mastersthesis", {kAuthor, kTitle, kSchool, kYear}},
    {"proceedings", {kTitle, kYear}},
    {"techreport", {kAuthor, kTitle, kInstitution, kYear}},
}};

// Here the BibLaTeX names are accepted next to the BibTeX ones, so an article with `journaltitle`
// and `date` passes.
constexpr std::array<TypeRequirements, 6> kBiblatexRequirements = {{
    {"article", {kAuthor, kTitle, kJournalOrJournaltitle, kYearOrDate}},
    {"book", {kAuthorOrEditor, kTitle, kPublisher, kYearOrDate}},
    {"inproceedings", {kAuthor, kTitle, kBooktitle, kYearOrDate}},
    {"thesis", {kAuthor, kTitle, kInstitution, kType, kYearOrDate}},
    {"report", {kAuthor, kTitle, kInstitution, kYearOrDate}},
    {"online", {kUrl}},
}};

// Only the field's presence is tested, not its value, so an empty `title = {}` still satisfies the
// requirement.
bool is_satisfied(const RawEntry& entry, Requirement alternatives) {
  for (const RawField& field : entry.fields) {
    for (std::string_view name : alternatives) {
      if (same_field_name(field.name, name)) return true;
    }
  }
  return false;
}

}  // namespace

void required_fields(CheckContext& ctx, const RawEntry& entry) {
  // "@Article" is matched as "article", but the messages below print `entry.kind` as written.
  const std::string type = ascii_lowercase(entry.kind);
  const std::span<const TypeRequirements> table =
      ctx.dialect == Dialect::BibLaTeX ? std::span<const TypeRequirements>(kBiblatexRequirements)
                                       : std::span<const TypeRequirements>(kBibtexRequirements);
  for (const TypeRequirements& row : table) {
    if (row.type != type) continue;
    // Every unmet requirement gets its own report, all at the entry key, in row order.
    for (Requirement alternatives : row.requirements) {
      // The first empty slot ends the row; any requirement placed after it would be ignored.
      if (alternatives.empty()) break;
      if (is_satisfied(entry, alternatives)) continue;
      // A one-name requirement gives the plain message, for example "Missing required field
      // `journal` for type @article".
      if (alternatives.size() == 1) {
        ctx.report(LintRule::BIB16, entry.key_span,
                   fmt::format(FMT_COMPILE("Missing required field `{}` for type @{}"),
                               alternatives[0], entry.kind),
                   fmt::format(FMT_COMPILE("Add required field `{}`"), alternatives[0]));
        continue;
      }
      // Builds "`journal`, `journaltitle`" for the message and the hint.
      std::string list;
      for (std::string_view name : alternatives) {
        if (!list.empty()) list += ", ";
        fmt::format_to(std::back_inserter(list), "`{}`", name);
      }
      ctx.report(LintRule::BIB16, entry.key_span,
                 fmt::format(FMT_COMPILE("Missing one of the required fields {} for type @{}"),
                             list, entry.kind),
                 fmt::format(FMT_COMPILE("Add at least one of {}"), list));
    }
    // Type names are unique within each table, so the search stops after the matching row.
    return;
  }
}

}  // namespace citeforge::check

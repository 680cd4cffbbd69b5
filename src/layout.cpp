#include "layout.hpp"

#include <array>

#include "unicode.hpp"
#include "utils.hpp"

namespace citeforge {
namespace {

constexpr std::array<std::string_view, kUnlistedField> kStandardOrder = {
    "author",    "editor",      "title",         "subtitle",     "journal",
    "journaltitle", "shortjournal", "booktitle", "year",         "date",
    "volume",    "number",      "issue",         "chapter",      "pages",
    "month",     "edition",     "series",        "publisher",    "institution",
    "school",    "organization", "address",      "location",     "howpublished",
    "type",      "doi",         "isbn",          "url",          "urldate",
    "eprint",    "archiveprefix", "primaryclass", "eprinttype",  "eprintclass",
    "issn",      "language",    "abstract",      "keywords",     "note",
};

// Longest name in the order; longer names cannot be listed.
constexpr std::size_t kLongestListedName = 13;

}  // namespace

std::size_t standard_field_rank(std::string_view name) {
  // Called for every field of every entry: compare only against listed names
  // of the same length and first letter instead of scanning the whole order.
  if (name.empty() || name.size() > kLongestListedName) return kUnlistedField;
  char lowered[kLongestListedName];
  for (std::size_t i = 0; i < name.size(); ++i) lowered[i] = ascii_lower(name[i]);
  const std::string_view key(lowered, name.size());
  for (std::size_t i = 0; i < kStandardOrder.size(); ++i) {
    const std::string_view candidate = kStandardOrder[i];
    if (candidate.size() == key.size() && candidate[0] == key[0] && candidate == key) return i;
  }
  return kUnlistedField;
}

std::string apply_keyword_case(std::string_view name, LetterCase letter_case) {
  return letter_case == LetterCase::Lower ? to_lower_full(name) : to_upper_full(name);
}

}  // namespace citeforge

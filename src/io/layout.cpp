#include "io/layout.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "base/utils.hpp"
#include "text/unicode.hpp"

namespace citeforge {

namespace {

// Appends `value` for a braced field. Text from elsewhere (a RIS or CSL-JSON
// file, an online source) can hold a brace without its partner, which would
// end the value early or swallow the rest of the file; such a brace is
// written as the TeX command for the character, so that the entry reads back.
void append_brace_balanced(std::string& out, std::string_view value) {
  std::vector<std::size_t> open;  // offsets of "{" not closed yet
  std::vector<std::size_t> unmatched;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '{') {
      open.push_back(i);
    } else if (value[i] == '}') {
      if (open.empty()) {
        unmatched.push_back(i);
      } else {
        open.pop_back();
      }
    }
  }
  if (unmatched.empty() && open.empty()) {
    out += value;
    return;
  }
  unmatched.insert(unmatched.end(), open.begin(), open.end());
  std::sort(unmatched.begin(), unmatched.end());
  std::size_t from = 0;
  for (const std::size_t at : unmatched) {
    out.append(value.substr(from, at - from));
    out += value[at] == '{' ? "\\textbraceleft{}" : "\\textbraceright{}";
    from = at + 1;
  }
  out.append(value.substr(from));
}

}  // namespace

namespace {

// clang-format off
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
// clang-format on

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

std::string layout_entry(std::string_view type_name, std::string_view key,
                         std::vector<OutputField> fields, const FormatConfig& config) {
  switch (config.field_order) {
    case FieldOrder::Unchanged:
      break;
    case FieldOrder::Standard:
      std::stable_sort(fields.begin(), fields.end(),
                       [](const OutputField& a, const OutputField& b) {
                         return standard_field_rank(a.name) < standard_field_rank(b.name);
                       });
      break;
    case FieldOrder::Alphabetical:
      std::stable_sort(fields.begin(), fields.end(),
                       [](const OutputField& a, const OutputField& b) { return a.name < b.name; });
      break;
  }

  std::size_t longest = 0;
  std::size_t value_bytes = 0;
  for (OutputField& field : fields) {
    field.name = apply_keyword_case(field.name, config.keyword_case);
    longest = std::max(longest, field.name.size());
    value_bytes += field.value.size();
  }

  std::string out;
  out.reserve(type_name.size() + key.size() + 4 + value_bytes +
              fields.size() * (config.indentation.size() + longest + 8));
  out += '@';
  out += apply_keyword_case(type_name, config.keyword_case);
  out += '{';
  out += key;
  out += ",\n";
  for (const OutputField& field : fields) {
    out += config.indentation;
    out += field.name;
    out.append(config.align_values ? longest + 1 - field.name.size() : 1, ' ');
    out += "= ";
    if (field.braced) {
      out += '{';
      append_brace_balanced(out, field.value);
      out += '}';
    } else {
      out += field.value;
    }
    out += ",\n";
  }
  out += '}';
  return out;
}

}  // namespace citeforge

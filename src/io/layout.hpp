// The canonical entry layout shared by the formatter and the entry writers:
// the standard field order, the keyword case, and the last step of both .bib
// writers, which turns a type, a key and a list of fields into entry text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "config/config.hpp"

namespace citeforge {

// Position of `name` (ASCII case ignored) in the standard field order, or
// kUnlistedField for names the order does not list (they go after all others).
inline constexpr std::size_t kUnlistedField = 40;
[[nodiscard]] std::size_t standard_field_rank(std::string_view name);

// `name` upper- or lower-cased (full Unicode case mapping) as configured.
[[nodiscard]] std::string apply_keyword_case(std::string_view name, LetterCase letter_case);

// One field as a writer hands it to `layout_entry`. A braced value is written
// inside "{" and "}"; an unbraced one as it stands (month macros such as jan).
struct OutputField {
  std::string name;
  std::string value;
  bool braced = true;
  friend bool operator==(const OutputField&, const OutputField&) = default;
};

// The text of one entry, from its "@" to its closing "}" (no newline after):
//   @type{key,
//   <indentation>name<padding>= {value},     one line per field
//   }
// Fields are ordered by `field_order` (Alphabetical: stable, byte-wise by
// name; Standard: stable, by `standard_field_rank`; Unchanged: as given).
// `keyword_case` applies to the type and to every field name. With
// `align_values` every name is padded to one more than the longest name (in
// bytes, after case mapping); without it, one space follows each name.
[[nodiscard]] std::string layout_entry(std::string_view type_name, std::string_view key,
                                       std::vector<OutputField> fields, const FormatConfig& config);

}  // namespace citeforge

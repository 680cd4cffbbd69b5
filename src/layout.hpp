// The parts of the canonical entry layout shared by the formatter and the
// entry writers: the standard field order and the keyword case.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "config.hpp"

namespace citeforge {

// Position of `name` (ASCII case ignored) in the standard field order, or
// kUnlistedField for names the order does not list (they go after all others).
inline constexpr std::size_t kUnlistedField = 40;
[[nodiscard]] std::size_t standard_field_rank(std::string_view name);

// `name` upper- or lower-cased (full Unicode case mapping) as configured.
[[nodiscard]] std::string apply_keyword_case(std::string_view name, LetterCase letter_case);

}  // namespace citeforge

// The eponym list: names of laws, theorems and algorithms made of two or more
// surnames (Newton-Raphson, Broyden-Fletcher-Goldfarb-Shanno). Typographic
// convention joins such surnames with an en dash, which TeX writes "--"; the
// title checks and the entry normaliser look for the names written with a plain
// hyphen instead.
//
// The list is generated from data/eponyms.txt; its order is the order in which
// the names are searched and replaced.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace citeforge {

// One name in its three spellings. All views point to static storage.
struct Eponym {
  std::string_view name;    // surnames joined by "-": "Newton-Raphson"
  std::string_view spaced;  // joined by " - ": "Newton - Raphson"
  std::string_view dashed;  // joined by "--": "Newton--Raphson"
};

inline constexpr std::size_t kEponymCount = 140;

// The eponyms in their fixed order, from Metropolis-Hastings to Cartan-Hadamard.
extern const std::array<Eponym, kEponymCount> kEponyms;

}  // namespace citeforge

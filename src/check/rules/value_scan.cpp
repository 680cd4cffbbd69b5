/*
 * Implements the helpers the character rules use on raw values: whether a field name is a TeX
 * field, backslash parity before a position, and an all-ASCII test that reads eight bytes at a
 * time.
 */
#include "check/rules/value_scan.hpp"

#include <cstdint>
#include <cstring>

#include "base/utils.hpp"

namespace citeforge::check {

// Only names of length 3, 4 or 6 can be one of the verbatim fields, so the length picks the single
// comparison needed and every other length is a TeX field at once.
bool is_tex_field(std::string_view name) {
  switch (name.size()) {
    case 3:
      return !equals_ignore_ascii_case(name, "url") && !equals_ignore_ascii_case(name, "doi");
    case 4:
      return !equals_ignore_ascii_case(name, "file");
    case 6:
      return !equals_ignore_ascii_case(name, "eprint");
    default:
      return true;
  }
}

bool is_escaped(std::string_view text, std::size_t pos) {
  std::size_t backslashes = 0;
  while (pos > backslashes && text[pos - backslashes - 1] == '\\') ++backslashes;
  return backslashes % 2 == 1;
}

bool is_ascii_text(std::string_view text) {
  std::size_t pos = 0;
  for (; pos + 8 <= text.size(); pos += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + pos, 8);
    if ((word & 0x8080808080808080ULL) != 0) return false;
  }
  for (; pos < text.size(); ++pos) {
    if (static_cast<unsigned char>(text[pos]) >= 0x80) return false;
  }
  return true;
}

}  // namespace citeforge::check

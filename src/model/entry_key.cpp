/*
 * Makes citation keys from the first author's family name and the year, or adds a random
 * hexadecimal tail read from the kernel when the year or every author is missing.
 */
#include "model/entry_key.hpp"

#include <fmt/format.h>
#include <sys/random.h>

#include <cerrno>
#include <cstdint>

#include "base/error.hpp"
#include "base/utils.hpp"
#include "text/unicode.hpp"

namespace citeforge {
namespace {

std::uint32_t random_u32() {
  std::uint32_t value = 0;
  auto* bytes = reinterpret_cast<unsigned char*>(&value);
  std::size_t filled = 0;
  // getrandom may fill fewer bytes than asked or be interrupted by a signal, so the loop keeps
  // going until all four bytes are set.
  while (filled < sizeof value) {
    const ssize_t n = getrandom(bytes + filled, sizeof value - filled, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      internal_error("getrandom failed");
    }
    filled += static_cast<std::size_t>(n);
  }
  return value;
}

bool is_key_punctuation(char32_t c) { return c == '-' || c == '.' || c == ':' || c == '_'; }

}  // namespace

std::string generate_key(const std::vector<PersonName>& authors,
                         std::optional<std::string_view> year) {
  if (authors.empty()) return fmt::format("key{:08x}", random_u32());

  std::string_view family = authors.front().family;
  std::string ascii;
  for (char c : family) {
    // Transliteration runs only when some byte is 127 or above, so plain ASCII names are used as
    // given.
    if (static_cast<unsigned char>(c) >= 127) {
      ascii = transliterate_to_ascii(family);
      family = ascii;
      break;
    }
  }
  const std::string lowered = to_lower_full(family);
  std::string key;
  key.reserve(lowered.size() + 9);
  for (std::size_t pos = 0; pos < lowered.size();) {
    const DecodedChar d = decode_utf8(lowered, pos);
    // Characters are tested as decoded code points, so a multibyte character that is neither
    // letter, digit nor key punctuation becomes one "_". Example: "O'Brien" with year "1999" gives
    // "o_brien1999".
    if (is_alphanumeric(d.cp) || is_key_punctuation(d.cp)) {
      key.append(lowered, pos, d.length);
    } else {
      key += '_';
    }
    pos += d.length;
  }
  if (year) {
    key += *year;
  } else {
    key += fmt::format("_{:08x}", random_u32());
  }
  return key;
}

}  // namespace citeforge

/*
 * Decodes XML character references in one forward pass. Text between references is copied into
 * `out` and each reference is replaced by its character. `numeric_reference` parses the digits and
 * checks the result against XML's allowed characters. Any unknown name, disallowed number or "&"
 * with no later ";" abandons the pass and returns a copy of the input.
 */
#include "text/xml_refs.hpp"

#include <cstdint>
#include <optional>

#include "base/utils.hpp"

namespace citeforge {
namespace {

// The code point of the numeric reference body after "&#" ("38", "x26"), when
// it names a character XML text may hold.
std::optional<char32_t> numeric_reference(std::string_view body) {
  // Only lower-case "x" marks hexadecimal: for "&#X26;" the 'X' fails as a digit and the whole
  // text comes back unchanged.
  const bool hex = body.starts_with('x');
  if (hex) body.remove_prefix(1);
  if (body.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : body) {
    unsigned digit = 0;
    if (is_ascii_digit(c)) {
      digit = static_cast<unsigned>(c - '0');
    } else if (hex && c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (hex && c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    value = value * (hex ? 16 : 10) + digit;
    // Checked after every digit, so the largest value multiplied is 0x10FFFF: 1114111 × 16 + 15 =
    // 17825791, far inside 32 bits.
    if (value > 0x10FFFF) return std::nullopt;  // also stops overflow
  }
  // This excludes the other control characters, the surrogates D800–DFFF, and FFFE and FFFF.
  const bool allowed = value == 0x9 || value == 0xA || value == 0xD ||
                       (value >= 0x20 && value <= 0xD7FF) || (value >= 0xE000 && value <= 0xFFFD) ||
                       value >= 0x10000;
  if (!allowed) return std::nullopt;
  return static_cast<char32_t>(value);
}

}  // namespace

std::string decode_xml_references(std::string_view text) {
  std::size_t amp = text.find('&');
  if (amp == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;
  while (amp != std::string_view::npos) {
    const std::size_t semi = text.find(';', amp + 1);
    if (semi == std::string_view::npos) return std::string(text);
    const std::string_view name = text.substr(amp + 1, semi - amp - 1);
    out.append(text.substr(copied, amp - copied));
    if (name == "amp") {
      out += '&';
    } else if (name == "lt") {
      out += '<';
    } else if (name == "gt") {
      out += '>';
    } else if (name == "quot") {
      out += '"';
    } else if (name == "apos") {
      out += '\'';
    } else if (name.starts_with('#')) {
      const auto cp = numeric_reference(name.substr(1));
      if (!cp) return std::string(text);
      append_utf8(out, *cp);
    } else {
      return std::string(text);
    }
    // The next search starts after this reference, so "&amp;lt;" decodes to "&lt;" and not "<".
    copied = semi + 1;
    amp = text.find('&', copied);
  }
  out.append(text.substr(copied));
  return out;
}

}  // namespace citeforge

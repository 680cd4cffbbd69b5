// BIB26 html_entities: character references such as "&amp;" or "&#233;" that
// web metadata left undecoded. The fix writes the character itself, escaped
// when it is one of TeX's special characters in a TeX field.
#include "check/rules/html_entities.hpp"

#include <fmt/compile.h>
#include <fmt/format.h>

#include <cstdint>

#include "base/utils.hpp"
#include "check/rules/utils.hpp"
#include "check/rules/value_scan.hpp"

namespace citeforge::check {
namespace {

constexpr bool is_hex_digit(char c) {
  return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The length of the reference starting with the "&" at `pos`, or 0.
std::size_t reference_length(std::string_view text, std::size_t pos) {
  const std::string_view rest = text.substr(pos + 1);
  for (std::string_view name : {"amp;", "lt;", "gt;", "quot;", "apos;"}) {
    if (rest.starts_with(name)) return 1 + name.size();
  }
  if (rest.size() < 3 || rest[0] != '#') return 0;
  std::size_t i = 1;
  const bool hex = rest[i] == 'x' || rest[i] == 'X';
  if (hex) ++i;
  const std::size_t digits_start = i;
  while (i < rest.size() && (hex ? is_hex_digit(rest[i]) : is_ascii_digit(rest[i]))) ++i;
  if (i == digits_start || i == rest.size() || rest[i] != ';') return 0;
  return 1 + i + 1;
}

constexpr bool is_xml_char(std::uint32_t cp) {
  return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
         (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
}

bool is_tex_special(std::string_view text) {
  return text.size() == 1 && (text[0] == '&' || text[0] == '%' || text[0] == '#');
}

// The brace depth at increasing positions of a text, counted as it goes, so
// that a value with many references is still read once.
class BraceDepth {
 public:
  explicit BraceDepth(std::string_view text) : text_(text) {}
  int at(std::size_t pos) {
    for (; scanned_ < pos; ++scanned_) {
      if (text_[scanned_] == '{') ++depth_;
      if (text_[scanned_] == '}') --depth_;
    }
    return depth_;
  }

 private:
  std::string_view text_;
  std::size_t scanned_ = 0;
  int depth_ = 0;
};

// What a decoded reference is replaced by, and whether that replacement can
// go into the value as it is. A brace would unbalance the value (braces count
// in .bib syntax whether or not a backslash precedes them), a double quote
// outside braces would end a quoted value, and in a TeX field a backslash
// would start a command. In a TeX field these are written as commands or
// braced instead; in the verbatim fields a backslash is a plain character,
// and a brace or quote is left to the author, as is anything after an
// escaping backslash, which would combine with whatever is inserted.
struct Replacement {
  std::string text;
  bool safe = true;
};

Replacement replacement_for(const std::string& decoded, bool tex_field, bool escaped,
                            bool ends_quoted_value) {
  const bool tex_form = tex_field && !escaped;
  if (is_tex_special(decoded)) return {tex_form ? "\\" + decoded : decoded, true};
  std::string_view command;
  if (decoded == "{") command = "{\\textbraceleft}";
  if (decoded == "}") command = "{\\textbraceright}";
  if (decoded == "\\" && tex_field) command = "{\\textbackslash}";
  if (decoded == "\"" && ends_quoted_value) command = "{\"}";
  if (command.empty()) return {decoded, true};
  if (tex_form) return {std::string(command), true};
  return {decoded, false};
}

}  // namespace

std::vector<TextRange> find_html_entities(std::string_view text) {
  std::vector<TextRange> found;
  for (std::size_t pos = text.find('&'); pos != std::string_view::npos; pos = text.find('&', pos)) {
    const std::size_t length = reference_length(text, pos);
    if (length == 0) {
      ++pos;
      continue;
    }
    found.push_back({pos, pos + length});
    pos += length;
  }
  return found;
}

std::optional<std::string> decode_character_reference(std::string_view reference) {
  if (reference == "&amp;") return "&";
  if (reference == "&lt;") return "<";
  if (reference == "&gt;") return ">";
  if (reference == "&quot;") return "\"";
  if (reference == "&apos;") return "'";
  if (!reference.starts_with("&#") || !reference.ends_with(";")) return std::nullopt;
  std::string_view digits = reference.substr(2, reference.size() - 3);
  const bool hex = !digits.empty() && digits.front() == 'x';
  if (hex) digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : digits) {
    std::uint32_t digit = 0;
    if (is_ascii_digit(c)) {
      digit = static_cast<std::uint32_t>(c - '0');
    } else if (hex && is_hex_digit(c)) {
      digit = static_cast<std::uint32_t>(ascii_lower(c) - 'a' + 10);
    } else {
      return std::nullopt;
    }
    value = value * (hex ? 16 : 10) + digit;
    if (value > 0x10FFFF) return std::nullopt;  // also stops any overflow
  }
  if (!is_xml_char(value)) return std::nullopt;
  std::string out;
  append_utf8(out, value);
  return out;
}

void html_entities(CheckContext& ctx, const RawEntry& entry) {
  for (const RawField& field : entry.fields) {
    const bool tex_field = is_tex_field(field.name);
    for_each_delimited_piece(ctx.source, field, [&](const DelimitedPiece& piece) {
      if (piece.text.find('&') == std::string_view::npos) return;
      BraceDepth depth(piece.text);
      for (const TextRange& match : find_html_entities(piece.text)) {
        const std::string_view written = piece.text.substr(match.start, match.end - match.start);
        const Span span{static_cast<std::uint32_t>(piece.start + match.start),
                        static_cast<std::uint32_t>(piece.start + match.end)};
        const std::optional<std::string> decoded = decode_character_reference(written);
        // A reference XML rejects has no character to put in its place.
        const Replacement replacement =
            decoded ? replacement_for(*decoded, tex_field, is_escaped(piece.text, match.start),
                                      piece.delimiter == '"' && depth.at(match.start) <= 0)
                    : Replacement{std::string(written), false};
        std::vector<TextEdit> edits;
        if (replacement.safe) edits.push_back(replace_edit(span, replacement.text));
        ctx.report(LintRule::BIB26, span,
                   fmt::format(FMT_COMPILE("`{}` is an undecoded XML/HTML entity"), written),
                   fmt::format(FMT_COMPILE("Replace with `{}`"), replacement.text),
                   std::move(edits));
      }
    });
  }
}

}  // namespace citeforge::check

/*
 * Builds the text a name or venue fix writes: non-ASCII characters are converted to TeX or
 * replaced by their ASCII look-alikes according to the dialect, TeX specials are escaped, and
 * fit_to_value then adapts the result to a value delimited by double quotes.
 */
#include "check/rules/venue_suggestion.hpp"

#include "tables/venue_tables.hpp"
#include "text/tex.hpp"

namespace citeforge::check {
namespace {

// ASCII bytes are copied as they are; each other UTF-8 sequence is decoded and written as its
// ASCII look-alike spelling when the table has one, otherwise as its original bytes.
std::string replace_look_alikes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      out.push_back(text[i++]);
      continue;
    }
    const DecodedChar d = decode_utf8(text, i);
    if (const auto ascii = look_alike_replacement(d.cp)) {
      out.append(*ascii);
    } else {
      out.append(text.substr(i, d.length));
    }
    i += d.length;
  }
  return out;
}

}  // namespace

std::string tex_field_text(std::string_view name, Dialect dialect) {
  return escape_tex_specials(dialect == Dialect::BibTeX ? unicode_to_tex(name)
                                                        : replace_look_alikes(name));
}

std::string fit_to_value(std::string text, const FieldText& value, std::string_view source) {
  const Span delimited = value.field->value_span;
  // A value counts as quoted only when its content span differs from the whole value span, so a
  // bare number is never taken for a quoted value.
  const bool quoted = value.content != delimited && source[delimited.start] == '"';
  if (!quoted || text.find('"') == std::string::npos) return text;
  std::string out;
  out.reserve(text.size() + 8);
  // Braces are counted so that a quote already inside braces, as in "{\"a}", is left alone.
  long depth = 0;
  for (char c : text) {
    if (c == '{') ++depth;
    if (c == '}') --depth;
    if (c == '"' && depth == 0) {
      out += "{\"}";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace citeforge::check

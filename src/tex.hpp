// TeX and Unicode conversion for a fixed, small vocabulary of accents and
// named characters, plus citation-key generation. The conversion is shallow:
// it skips math, leaves unknown commands as written, and never fails.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "generic_entry.hpp"

namespace citeforge {

enum class TexTokenKind { Text, Command, OpenBrace, CloseBrace, MathToggle };

// One token over [start, end) of the text. A Command's name is the text after
// the backslash: a run of ASCII letters, or one character, or empty at the end.
struct TexToken {
  TexTokenKind kind;
  std::size_t start;
  std::size_t end;
};

[[nodiscard]] std::vector<TexToken> tokenize_tex(std::string_view text);

// A command outside math: name, optional argument (accent commands only),
// and the covered range [start, end) including blanks after a control word.
struct TexCommand {
  std::string_view name;
  std::optional<std::string_view> argument;
  std::size_t start;
  std::size_t end;
};

[[nodiscard]] std::vector<TexCommand> find_tex_commands(std::string_view text);
[[nodiscard]] std::optional<std::string> tex_command_to_unicode(const TexCommand& command);
// Grows [start, end) by one byte on each side when it is wrapped in "{" "}".
[[nodiscard]] std::pair<std::size_t, std::size_t> widen_to_braces(std::string_view text,
                                                                  std::size_t start,
                                                                  std::size_t end);
[[nodiscard]] std::string tex_to_unicode(std::string_view text);

// ASCII spelling of a typographic look-alike (no-break space, dashes, quotes).
[[nodiscard]] std::optional<std::string_view> look_alike_replacement(char32_t c);
[[nodiscard]] std::optional<std::string> char_to_tex(char32_t c);
[[nodiscard]] std::string unicode_to_tex(std::string_view text);

// A citation key from the first author's family name and the year; random
// hexadecimal digits stand in for what is missing.
[[nodiscard]] std::string generate_key(const std::vector<PersonName>& authors,
                                       std::optional<std::string_view> year);

}  // namespace citeforge

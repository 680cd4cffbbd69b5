// TeX and Unicode conversion for a fixed, small vocabulary of accents and
// named characters, plus citation-key generation.
//
// The conversion is shallow: it knows the fourteen accent commands and a table
// of named characters, skips math, and leaves every other command as it is
// written. No function here fails on any input; unknown commands, unbalanced
// braces and stray "$" only mean that less is converted. All texts are UTF-8
// and all offsets are byte offsets. Every function is pure (apart from the
// random digits of `generate_key`) and may be called from any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace citeforge {

// Text: one character that is none of the others. Command: a backslash and its
// name. OpenBrace/CloseBrace: "{" / "}". MathToggle: "$", or "$$" as one token.
enum class TexTokenKind { Text, Command, OpenBrace, CloseBrace, MathToggle };

// One token over [start, end) of the text. A Command's name is the text after
// the backslash: the longest run of ASCII letters (a control word), else the
// single character after it (a control symbol such as `\{`, `\$`, `\\`), or
// empty for a backslash at the very end.
struct TexToken {
  TexTokenKind kind;
  std::size_t start;
  std::size_t end;
  friend bool operator==(const TexToken&, const TexToken&) = default;
};

// The tokens of `text`, left to right; together they cover the text exactly.
[[nodiscard]] std::vector<TexToken> tokenize_tex(std::string_view text);

// A command found outside math. `name` and `argument` view the text passed to
// `find_tex_commands`. [start, end) runs from the backslash over the blanks
// (space, tab, line feed) that follow the command and, for an accent command,
// over its argument: one character, the dotless `\i` or `\j` (with the blanks
// after it), or a braced group whose contents (without the braces) are the
// argument.
struct TexCommand {
  std::string_view name;
  std::optional<std::string_view> argument;
  std::size_t start;
  std::size_t end;
};

// Every command outside math, in text order. "$" and "$$" toggle math; `\$`
// does not. Tokens taken as an accent's argument are not examined again, so
// `\"{\i}` is one occurrence with argument `\i`.
[[nodiscard]] std::vector<TexCommand> find_tex_commands(std::string_view text);

// The Unicode text a command stands for: an accent with an argument gives the
// NFC form of the argument (`\i` and `\j`, blanks around them ignored, read as
// i and j bases) plus
// the accent's combining mark; a command without argument gives its named
// character. Anything else, an accent without argument included, gives nothing.
[[nodiscard]] std::optional<std::string> tex_command_to_unicode(const TexCommand& command);

// Grows [start, end) by one byte on each side when the byte before start is
// "{" and the byte at end is "}"; otherwise returns the range unchanged.
[[nodiscard]] std::pair<std::size_t, std::size_t> widen_to_braces(std::string_view text,
                                                                  std::size_t start,
                                                                  std::size_t end);

// Replaces every convertible command (with its enclosing braces, see
// `widen_to_braces`) by its Unicode text, then every `\href{url}{text}` by its
// link text. `text` must be valid UTF-8. Text without a backslash is returned
// as it is.
[[nodiscard]] std::string tex_to_unicode(std::string_view text);

// The ASCII spelling of a typographic look-alike: no-break space "~", the
// hyphens and minus "-", en dash "--", em dash and horizontal bar "---", and
// the curly quotes "`", "'", "``", "''". Every other character gives nothing.
[[nodiscard]] std::optional<std::string_view> look_alike_replacement(char32_t c);

// The TeX spelling of one character: its look-alike replacement, else its
// named-character spelling such as "{\ss}", else for a base letter plus one
// accent mark the accent command ("{\'e}", "{\v{c}}", "{\"{\i}}"). Characters
// without a spelling (ASCII, Greek letters, "ǘ") give nothing.
[[nodiscard]] std::optional<std::string> char_to_tex(char32_t c);

// `text` with every character that has a TeX spelling replaced by it. ASCII
// text is returned unchanged.
[[nodiscard]] std::string unicode_to_tex(std::string_view text);

}  // namespace citeforge
